/*
 * Plays a scripted user for the image picker. Presenting a picker posts a turn to the main run
 * loop; the turn takes one action from the current script and reports it to the delegate, or posts
 * another turn for a wait. The picker and its posted turn share a small cell holding the picker's
 * address, which dismissing clears. Reporting does not dismiss: the picker counts as shown until
 * dismiss or its destructor runs.
 */
#include "host/uikit/ImagePicker.h"

#include <utility>

#include "host/runloop/RunLoop.h"
#include "host/uikit/PlatformImage.h"

namespace host {

namespace {

ImagePickerScript* installedScript = nullptr;
int32_t shownPickers = 0;

} // namespace

void ImagePickerScript::pickImage(std::shared_ptr<const PlatformImage> image)
{
    Action action;
    action.kind = Action::Kind::kPickImage;
    action.image = std::move(image);
    actions.push_back(std::move(action));
}

void ImagePickerScript::recordVideo(std::string movieUrl)
{
    Action action;
    action.kind = Action::Kind::kRecordVideo;
    action.movieUrl = std::move(movieUrl);
    actions.push_back(std::move(action));
}

void ImagePickerScript::cancel()
{
    // Leaves the kind at Action's default, so a change of that default changes what is queued
    // here.
    actions.push_back(Action{});
}

void ImagePickerScript::wait()
{
    Action action;
    action.kind = Action::Kind::kWait;
    actions.push_back(std::move(action));
}

ImagePickerScript& ImagePickerScript::current()
{
    static ImagePickerScript own;
    return installedScript ? *installedScript : own;
}

void ImagePickerScript::install(ImagePickerScript* script)
{
    installedScript = script;
}

bool ImagePicker::isSourceTypeAvailable(Source source)
{
    const ImagePickerScript& script = ImagePickerScript::current();
    // A source other than the camera gets the photo library's answer.
    return source == Source::kCamera ? script.cameraAvailable : script.photoLibraryAvailable;
}

ImagePicker::ImagePicker(Source source, std::vector<Media> media, Delegate* delegate)
    : m_source(source), m_media(std::move(media)), m_delegate(delegate)
{
}

ImagePicker::~ImagePicker()
{
    dismiss();
}

void ImagePicker::present(UIView* over)
{
    if (presented() || !over)
        return;
    m_presentedOver = over;
    ++shownPickers;
    scheduleTurn();
}

void ImagePicker::dismiss()
{
    // The posted turn cannot be taken back, but it reads this cell when it runs and does nothing
    // on null, even if the picker is gone by then.
    if (m_turn)
        *m_turn = nullptr;
    m_turn.reset();
    // A second dismiss stops here, so the count drops once for each presentation.
    if (!presented())
        return;
    m_presentedOver = nullptr;
    --shownPickers;
}

int32_t ImagePicker::presentedCount()
{
    return shownPickers;
}

void ImagePicker::scheduleTurn()
{
    if (m_turn)
        *m_turn = nullptr;
    m_turn = std::make_shared<ImagePicker*>(this);
    // The heap copy of the shared pointer belongs to userTurn, which frees it; it keeps the cell
    // alive after m_turn is reset.
    RunLoop::main().post(&ImagePicker::userTurn, new std::shared_ptr<ImagePicker*>(m_turn));
}

void ImagePicker::userTurn(void* context)
{
    std::unique_ptr<std::shared_ptr<ImagePicker*>> turn(static_cast<std::shared_ptr<ImagePicker*>*>(context));
    if (ImagePicker* picker = **turn)
        picker->act();
}

// The user's next action; a user with none left leaves the picker showing.
void ImagePicker::act()
{
    m_turn.reset();
    std::deque<ImagePickerScript::Action>& actions = ImagePickerScript::current().actions;
    // Without a delegate the action stays queued for a later picker.
    if (actions.empty() || !m_delegate)
        return;
    const ImagePickerScript::Action action = std::move(actions.front());
    // Taken off the queue before the delegate is called, because the delegate may dismiss the
    // picker or queue more; nothing below touches the picker after that call.
    actions.pop_front();
    switch (action.kind) {
    case ImagePickerScript::Action::Kind::kWait:
        // With a wait and then a pick queued, the first turn only posts the second, which picks.
        scheduleTurn();
        return;
    case ImagePickerScript::Action::Kind::kCancel:
        m_delegate->imagePickerDidCancel(*this);
        return;
    case ImagePickerScript::Action::Kind::kPickImage:
        m_delegate->imagePickerDidFinishPicking(*this, Picked{kImageType, action.image, {}});
        return;
    case ImagePickerScript::Action::Kind::kRecordVideo:
        m_delegate->imagePickerDidFinishPicking(*this, Picked{kMovieType, nullptr, action.movieUrl});
        return;
    }
}

} // namespace host
