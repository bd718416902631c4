#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace host {

class PlatformImage;
class UIView;

// What the user does with the pickers the process presents, in order, one
// action a turn of the main run loop after a picker shows; a test writes
// it. The sources the device has come with it.
class ImagePickerScript {
public:
    struct Action {
        enum class Kind { kPickImage, kRecordVideo, kCancel, kWait };
        Kind kind = Kind::kCancel;
        // The picked picture.
        std::shared_ptr<const PlatformImage> image;
        // The recorded movie's URL; empty when the camera gave none.
        std::string movieUrl;
    };

    bool cameraAvailable = true;
    bool photoLibraryAvailable = true;
    std::deque<Action> actions;

    void pickImage(std::shared_ptr<const PlatformImage> image);
    void recordVideo(std::string movieUrl);
    void cancel();
    // The user takes one more turn of the run loop before the next action.
    void wait();

    // A device with both sources and a user who does nothing until told.
    static ImagePickerScript& current();
    // A script that outlives its use; null brings the process's own back.
    static void install(ImagePickerScript* script);
};

// The system's image picker: its source, the media kinds it offers and its
// delegate. Presented over a view, it shows; the next turn of the main run
// loop runs the script's next action through the delegate, which dismisses
// it. A picker that goes takes its pending turn with it.
class ImagePicker {
public:
    enum class Source : int32_t { kPhotoLibrary = 0, kCamera = 1 };
    enum class Media { kImage, kMovie };
    static constexpr const char* kImageType = "public.image";
    static constexpr const char* kMovieType = "public.movie";

    // What the user chose: an image's original picture, or a movie's URL.
    struct Picked {
        std::string mediaType;
        std::shared_ptr<const PlatformImage> originalImage;
        std::string mediaUrl;
    };

    class Delegate {
    public:
        virtual void imagePickerDidFinishPicking(ImagePicker& picker, const Picked& picked) = 0;
        virtual void imagePickerDidCancel(ImagePicker& picker) = 0;

    protected:
        ~Delegate() = default;
    };

    static bool isSourceTypeAvailable(Source source);

    ImagePicker(Source source, std::vector<Media> media, Delegate* delegate);
    ~ImagePicker();
    ImagePicker(const ImagePicker&) = delete;
    ImagePicker& operator=(const ImagePicker&) = delete;

    Source source() const { return m_source; }
    const std::vector<Media>& mediaTypes() const { return m_media; }
    // Over the view of the controller that presents it, or a window's own.
    void present(UIView* over);
    void dismiss();
    bool presented() const { return m_presentedOver != nullptr; }
    UIView* presentedOver() const { return m_presentedOver; }
    // How many pickers show now, in the whole process.
    static int32_t presentedCount();

private:
    static void userTurn(void* context);
    void scheduleTurn();
    void act();

    Source m_source;
    std::vector<Media> m_media;
    Delegate* m_delegate;
    UIView* m_presentedOver = nullptr;
    // The turn a presented picker waits for; cleared when it goes.
    std::shared_ptr<ImagePicker*> m_turn;
};

} // namespace host
