/*
 * Gives tests a real SecurityContextTable whose host is a test double. Tests preset the host's
 * public fields to steer its answers, create contexts with movie or through the table, and then
 * compare the lists in which the host wrote down what it was told. Collector scope, table and
 * contexts depend on each other, so SetUp builds them in that order and TearDown takes them down
 * in reverse.
 */
#pragma once

// A security-context table on a fresh collector, with a host that records
// the violation reports, dialog offers and policy files it is handed.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "player/net/security/LocalSecurityEnforcement.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace coreplayer {

// The fields are read at the moment of each call, so a test can change an answer between two
// requests to the same table.
class RecordingSecurityHost : public SecurityHost {
public:
    LocalSecurityEnforcement& localSecurityEnforcement() override { return enforcement; }
    int32_t localFileLegacyAction() override { return legacyAction; }
    bool isTrustedLocalUrl(const char* url) override { return trustedUrls.count(url) != 0; }
    PolicyAnswer authorizePolicyNow(const SecurityContext*, const char*) override { return policyAnswer; }
    void offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t, int32_t) override
    {
        dialogs.push_back(std::string(contentUrl) + " | " + otherText + (otherIsLocal ? " | local" : " | remote"));
    }
    bool reportsViolations() override { return reporting; }
    void traceViolation(const char* message, const char* firstUrl, const char* secondUrl) override
    {
        std::string line = message;
        // A null URL is left out together with its blank, so a message without URLs is recorded as
        // the bare message.
        for (const char* url : {firstUrl, secondUrl}) {
            if (url)
                line += std::string(" ") + url;
        }
        traces.push_back(line);
    }
    void loadPolicyFile(const char* url, SecurityContext*) override { policyFiles.push_back(url); }

    LocalSecurityEnforcement enforcement;
    int32_t legacyAction = 0;
    std::set<std::string> trustedUrls;
    PolicyAnswer policyAnswer = kPolicyUndecided;
    bool reporting = true;
    std::vector<std::string> traces;
    std::vector<std::string> dialogs;
    std::vector<std::string> policyFiles;
};

class SecurityFixture : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        scope.emplace(gc);
        table = std::make_unique<SecurityContextTable>(gc, &host);
    }

    void TearDown() override
    {
        // The table goes first, while the collector and its scope still exist, and the base class
        // is torn down last.
        table.reset();
        scope.reset();
        OwnedGCFixture::TearDown();
    }

    static UrlResolution urlOf(const char* text) { return UrlResolution::fromString(text, nullptr); }

    SecurityContext* movie(const char* url, int32_t version, int32_t localKind = SecurityContextTable::kLocalWithFile)
    {
        // Versions from 9 on are requested as script version 3 content. A test that needs another
        // combination has to call contextForMovie itself.
        return table->contextForMovie(urlOf(url), version, version >= 9, localKind, false);
    }

    RecordingSecurityHost host;
    std::optional<TVgc::GCThreadScope> scope;
    std::unique_ptr<SecurityContextTable> table;
};

} // namespace coreplayer
