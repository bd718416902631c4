#include "api/net/StreamPolicyCheck.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/net/HttpHeaders.h"
#include "player/net/loader/URLStream.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

namespace {

const char* textOf(const ZephylString& text) { return text.text() ? text.text() : ""; }

} // namespace

StreamPolicyCheck::Question StreamPolicyCheck::beforeTransfer(SecurityContext* context, const std::string& target,
                                                             bool headersCheck,
                                                             const std::vector<std::string>& headerNames)
{
    Question question;
    question.context = context;
    question.target = target.c_str();
    question.dataNeed = !headersCheck;
    if (headersCheck)
        question.headerNames = headerNames;
    return question;
}

void StreamPolicyCheck::ask(CorePlayer& player, const URLStream& stream, Question question,
                            PolicyCheckRequest::Completion done)
{
    SecurityContext* context = question.context;
    const char* requester = context ? textOf(context->url().url()) : "";
    const char* root = context ? textOf(context->rootUrlRecord().url()) : "";
    const int32_t mode = context && context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                                : PolicyCheckRequest::kModeSecureSuperdomains;
    const bool headersNeed = !question.headerNames.empty();
    PolicyCheckRequest* check =
        PolicyCheckRequest::create(&player, context, done, requester, question.target, root, question.target,
                                   PolicyCheckRequest::flags(mode, question.dataNeed, headersNeed));
    check->setId(int32_t(stream.id()));
    check->setQuiet(question.quiet);
    check->setHeaderNames(std::move(question.headerNames));
    player.authorizeStreamRequest(check);
}

URLStreamClient* StreamPolicyCheck::clientOf(const PolicyCheckRequest& check)
{
    PlayerAsyncTask* task = check.player()->globals()->asyncTasks().find(uint32_t(check.id()));
    URLStream* stream = task ? task->urlStream() : nullptr;
    return stream && !stream->closed() ? stream->streamClient() : nullptr;
}

std::vector<std::string> StreamPolicyCheck::headerNamesOf(const std::string& headerBlock)
{
    std::vector<std::string> names;
    HttpHeaders(headerBlock.c_str(), HttpHeaders::kAfterFirstLine).headerNames(names);
    return names;
}

} // namespace coreplayer::api
