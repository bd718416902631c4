#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/FieldImageHost.h"
#include "player/text/field/FieldOwnerNotices.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

// Holders sit this far above the images they mask, so that the two never
// meet at one depth.
constexpr int32_t kHolderDepthStep = 10000;
constexpr int32_t kLastImageDepth = 0x7efffffc;
// The holder stops short of the field's bottom edge by this many twips.
constexpr int32_t kHolderShortfall = 60;
constexpr uint32_t kHolderColor = 0xffffff;
constexpr int32_t kStackingVersion = 9;
constexpr int32_t kRuntimeSandbox = 4;
constexpr int32_t kApplicationSandbox = 5;

bool sameSide(const ImageTag& a, const ImageTag& b) { return a.align == b.align; }

} // namespace

// ---- Flow -----------------------------------------------------------------------

void RichEditField::resetImageFlow(int32_t lineIndex)
{
    m_flowHeight = 0;
    m_flowChars = 0;
    for (int32_t i = 0; i < std::min(lineIndex, lineCount()); ++i) {
        getLineMetrics(i);
        m_flowHeight += m_lines[size_t(i)]->height;
        m_flowChars += m_lines[size_t(i)]->charCount();
    }
}

int32_t RichEditField::occupiedHeight(const ImageTag& image)
{
    return twipsToDevice(20 * image.occupiedHeightPixels(), true);
}

void RichEditField::takeMarginAsInset(ImageTag& image, const EParaFormat& para)
{
    if (!image.height)
        return;
    if (image.align == 1)
        image.rightInset = para.rightMargin / 20;
    else
        image.leftInset = para.leftMargin / 20;
}

// The line's entry of the side's insets in the format its first cell uses,
// which every line of that format shares by line index.
void RichEditField::narrowLine(int32_t lineIndex, const ImageTag& image)
{
    EParaFormat& para = mutableParaFormatOfLine(lineIndex);
    para.growInsets(uint32_t(lineIndex));
    const int32_t inset = image.align == 1 ? image.rightInset : image.leftInset;
    const int64_t twips = int64_t(image.occupiedWidthPixels() + inset) * 20;
    auto& insets = image.align == 1 ? para.rightInsets : para.leftInsets;
    insets[size_t(lineIndex)] = uint16_t(std::clamp<int64_t>(twips, 0, 0xffff));
    m_lines[size_t(lineIndex)]->runCache.reset();
}

EParaFormat& RichEditField::mutableParaFormatOfLine(int32_t lineIndex)
{
    const ELine& at = *m_lines[size_t(lineIndex)];
    const uint16_t index = at.charCount() ? at.chars()[0].paraFormat : uint16_t(0xffff);
    return index < m_paraFormats.size() ? *m_paraFormats[index] : paraFormat;
}

void RichEditField::flowFirstImage()
{
    ImageTag& image = imageTags.front();
    image.y = 0;
    image.flowState = ImageTag::kFlowing;
    takeMarginAsInset(image, paraFormatOfLine(0));
    if (!image.displayObject)
        loadImage(image, 0);
    if (image.height)
        narrowLine(0, image);
}

void RichEditField::flowImages(int32_t count, int32_t lineIndex)
{
    getLineMetrics(lineIndex);
    m_flowHeight += m_lines[size_t(lineIndex)]->height;
    m_flowChars += count;
    const bool stacking = contentSwfVersion() >= kStackingVersion;
    for (size_t i = 0; i < imageTags.size(); ++i) {
        ImageTag& image = imageTags[i];
        if (m_flowChars - count < image.anchor && image.anchor <= m_flowChars)
            anchorImageInLine(i, lineIndex, stacking);
        if (stacking && image.flowState == ImageTag::kWaitingBelow && m_flowHeight >= image.y)
            image.flowState = ImageTag::kFlowing;
        if (image.flowState != ImageTag::kFlowing)
            continue;
        if (image.height && image.y + occupiedHeight(image) > m_flowHeight && lineIndex + 1 < lineCount())
            narrowLine(lineIndex + 1, image);
        else if (!image.height || image.y + occupiedHeight(image) <= m_flowHeight)
            image.flowState = ImageTag::kNotFlowing;
    }
}

// From version 9 an image starts below the images of its side that still
// flow beside the text, instead of over them.
void RichEditField::anchorImageInLine(size_t index, int32_t lineIndex, bool stacking)
{
    ImageTag& image = imageTags[index];
    image.y = int32_t(m_flowHeight);
    image.flowState = ImageTag::kFlowing;
    if (stacking) {
        for (size_t j = 0; j < imageTags.size(); ++j) {
            const ImageTag& other = imageTags[j];
            if (j == index || !sameSide(image, other))
                continue;
            if (other.flowState == ImageTag::kFlowing) {
                image.y += int32_t(occupiedHeight(other) + other.y - m_flowHeight);
                image.flowState = ImageTag::kWaitingBelow;
            } else if (other.flowState == ImageTag::kWaitingBelow) {
                image.y += occupiedHeight(other);
            }
        }
    }
    takeMarginAsInset(image, paraFormatOfLine(lineIndex));
    if (!image.displayObject)
        loadImage(image, lineIndex);
}

void RichEditField::resetImageInsets()
{
    for (auto& format : m_paraFormats)
        format->resizeInsets(1);
    paraFormat.resizeInsets(1);
    for (ImageTag& image : imageTags)
        image.flowState = ImageTag::kNotFlowing;
}

// ---- Placement ------------------------------------------------------------------

int32_t RichEditField::lastTextLine() const
{
    int32_t last = lineCount() - 1;
    if (last > 0 && m_lines[size_t(last)]->charCount() == 0)
        --last;
    return last;
}

void RichEditField::placeImagesVertically()
{
    if (imageTags.empty() || lineCount() == 0)
        return;
    int64_t total = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        getLineMetrics(i);
        total += m_lines[size_t(i)]->height;
    }
    const int32_t last = lastTextLine();
    const bool stacking = contentSwfVersion() >= kStackingVersion;
    for (size_t i = 0; i < imageTags.size(); ++i) {
        ImageTag& image = imageTags[i];
        int32_t line = 0;
        int32_t offset = 0;
        locateChar(image.anchor, line, offset);
        if (line != last)
            continue;
        image.y = int32_t(total);
        if (stacking) {
            for (size_t j = 0; j < imageTags.size(); ++j) {
                const ImageTag& other = imageTags[j];
                if (j != i && sameSide(image, other) && other.flowState == ImageTag::kFlowing)
                    image.y = std::max(image.y, other.y + occupiedHeight(other));
            }
        }
        image.flowState = ImageTag::kFlowing;
        if (!image.displayObject)
            loadImage(image, -1);
        setImageY(image, 0);
    }
}

bool RichEditField::imageIsPlaceable(const ImageTag& image) const
{
    return image.displayObject && !(image.isFile && !image.loaded && !image.width && !image.height);
}

SRECT RichEditField::imageFrame() const
{
    if (!m_fieldBounds.isEmpty() || !m_owner)
        return m_fieldBounds;
    SRECT bounds;
    m_owner->getLocalBounds(false, bounds);
    return bounds;
}

double RichEditField::layoutToPixels()
{
    const int32_t hundredPixels = twipsToDevice(2000, true);
    return hundredPixels ? 100.0 / hundredPixels : 1.0;
}

void RichEditField::setImageY(ImageTag& image, int32_t above)
{
    if (!imageIsPlaceable(image) || !m_player)
        return;
    if (above == 0)
        above = heightAboveScroll();
    const double k = layoutToPixels();
    double y = image.vspace + k * image.y - std::trunc(k * above);
    if (contentSwfVersion() >= kStackingVersion) {
        const int32_t top = imageFrame().ymin;
        y += 2 + (top != 0 ? top / 20 - 2 : 0);
    }
    m_player->setPropertyByIndex(image.displayObject, CorePlayer::kPropertyY, y);
}

void RichEditField::setImageX(ImageTag& image)
{
    if (!imageIsPlaceable(image) || !m_player)
        return;
    const SRECT frame = imageFrame();
    const bool from9 = contentSwfVersion() >= kStackingVersion;
    double x = 0;
    if (image.align == 1) {
        x = (frame.xmax - frame.xmin) / 20 + (from9 ? frame.xmin / 20 : -4) - image.width - image.hspace - image.rightInset;
    } else {
        x = image.hspace + image.leftInset + (from9 ? frame.xmin / 20 + 2 : 0);
    }
    m_player->setPropertyByIndex(image.displayObject, CorePlayer::kPropertyX, x);
}

void RichEditField::repositionImages()
{
    const int32_t above = heightAboveScroll();
    for (ImageTag& image : imageTags) {
        setImageX(image);
        setImageY(image, above);
    }
}

void RichEditField::refreshImagesAfterLayout()
{
    if (imageTags.empty())
        return;
    placeImagesVertically();
    repositionImages();
    for (ImageTag& image : imageTags) {
        if (image.hasSize() && image.displayObject)
            rebuildHolder(image);
    }
}

// ---- Loading --------------------------------------------------------------------

bool RichEditField::usesImageHost() const
{
    return m_imageHost && m_movie && m_movie->runsScript3() && m_owner && m_owner->getScriptObject();
}

void RichEditField::loadImage(ImageTag& image, int32_t lineIndex)
{
    SObject* object = usesImageHost() ? createImageThroughHost(image, lineIndex) : placeImageChild(image);
    if (!object)
        return;
    image.displayObject = object;
    if (image.id.empty())
        object->instanceName(image.id);
    if (!image.isFile) {
        fitSymbolToImage(image);
        setImageX(image);
        setImageY(image, 0);
        rebuildHolder(image);
    } else if (image.hasSize()) {
        setImageX(image);
        setImageY(image, 0);
    }
}

SObject* RichEditField::createImageThroughHost(ImageTag& image, int32_t lineIndex)
{
    const SecurityContext* context = m_movie->securityContext();
    const int32_t sandbox = context ? context->sandboxType() : -1;
    if (sandbox == kRuntimeSandbox || sandbox == kApplicationSandbox)
        image.isFile = true;
    if (image.isFile)
        return m_imageHost->createImageLoader(image.source, image.id, image.checkPolicyFile);
    // Constructing script may select fonts of its own; the line's font is
    // taken again afterwards.
    const EChar* first = lineIndex >= 0 && lineIndex < lineCount() && line(lineIndex).charCount() ? line(lineIndex).chars() : nullptr;
    SObject* object = m_imageHost->createImageFromClass(image.source, image.id, image.width, image.height);
    if (first) {
        DeviceBracket bracket(*m_device);
        selectCharFormat(first->charFormat);
    }
    if (object)
        return object;
    image.isFile = true;
    return m_imageHost->createImageLoader(image.source, image.id, image.checkPolicyFile);
}

int32_t RichEditField::freeChildDepth() const
{
    for (int32_t depth = 0; depth <= kLastImageDepth; ++depth) {
        bool taken = false;
        for (const SObject* child = m_owner->firstChild(); child && !taken; child = child->nextSibling())
            taken = child->depth() == depth;
        if (!taken)
            return depth;
    }
    return -1;
}

SCharacter* RichEditField::imagePlaceholderCharacter()
{
    if (!m_movie)
        return nullptr;
    if (SCharacter* record = m_movie->findCharacter(kImagePlaceholderId))
        return record->kind == SCharacter::kSprite ? record : nullptr;
    SCharacter* record = m_movie->createCharacter(kImagePlaceholderId);
    if (record)
        record->kind = SCharacter::kSprite;
    return record;
}

SObject* RichEditField::placeImageChild(ImageTag& image)
{
    if (!m_owner || !m_movie || !m_player)
        return nullptr;
    const int32_t depth = freeChildDepth();
    if (depth < 0)
        return nullptr;
    SCharacter* character = image.isFile ? imagePlaceholderCharacter() : m_movie->findExport(image.source.c_str());
    if (character && character->kind == SCharacter::kImportPlaceholder)
        character = m_movie->findCharacter(character->id);
    if (!character
        || (character->kind != SCharacter::kButton && character->kind != SCharacter::kSprite
            && character->kind != SCharacter::kMovieRoot))
        return nullptr;
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasColorTransform;
    info.character = character;
    info.depth = depth;
    return CharacterPlacer::placeCharacter(m_player, m_owner, info);
}

void RichEditField::fitSymbolToImage(ImageTag& image)
{
    if (!m_player)
        return;
    if (image.hasSize()) {
        m_player->setPropertyByIndex(image.displayObject, CorePlayer::kPropertyWidth, image.width);
        m_player->setPropertyByIndex(image.displayObject, CorePlayer::kPropertyHeight, image.height);
    } else {
        image.width = int32_t(m_player->getNumericProperty(image.displayObject, CorePlayer::kPropertyWidth));
        image.height = int32_t(m_player->getNumericProperty(image.displayObject, CorePlayer::kPropertyHeight));
    }
}

// ---- Holders --------------------------------------------------------------------

void RichEditField::detachHolder(ImageTag& image)
{
    SObject* holder = image.holder;
    if (!holder)
        return;
    image.holder = nullptr;
    if (image.displayObject)
        image.displayObject->setMask(nullptr);
    if (SObject* parent = holder->parent())
        parent->setDirty(SObject::kChanged);
    removeImageObject(holder);
}

void RichEditField::rebuildHolder(ImageTag& image)
{
    if (!image.displayObject)
        return;
    detachHolder(image);
    image.holder = createImageHolder(image.displayObject->depth());
    if (image.holder)
        image.displayObject->setMask(image.holder);
}

SObject* RichEditField::createImageHolder(int32_t imageDepth)
{
    if (!m_owner || !m_player)
        return nullptr;
    const SRECT frame = imageFrame();
    const int32_t width = frame.xmax - frame.xmin;
    const int32_t height = frame.ymax - frame.ymin;
    if (usesImageHost())
        return m_imageHost->createImageHolder(width, height - kHolderShortfall);
    SCharacter* character = imagePlaceholderCharacter();
    if (!character)
        return nullptr;
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasColorTransform | PlaceInfo::kHasName;
    info.character = character;
    info.depth = imageDepth + kHolderDepthStep;
    info.name = m_player->internAtom(("clipper-o-Depth" + std::to_string(imageDepth)).c_str());
    SObject* holder = CharacterPlacer::placeCharacter(m_player, m_owner, info);
    if (holder)
        drawHolderRectangle(*holder, width, height - kHolderShortfall);
    return holder;
}

void RichEditField::drawHolderRectangle(SObject& holder, int32_t width, int32_t height)
{
    GraphicsCommandList* drawing = holder.ensureGraphics();
    if (!drawing)
        return;
    drawing->appendFill(&holder, int32_t(kHolderColor), false, 100);
    drawing->appendLineStyle(&holder, 0, kHolderColor, false, 0, 0, 100);
    drawing->appendMoveToTwips(&holder, 0, 0);
    drawing->appendLineToTwips(&holder, width, 0);
    drawing->appendLineToTwips(&holder, width, height);
    drawing->appendLineToTwips(&holder, 0, height);
    drawing->appendLineToTwips(&holder, 0, 0);
    drawing->appendEndFill(&holder);
}

// ---- Removal and arrival --------------------------------------------------------

void RichEditField::removeImageObject(SObject* object)
{
    if (!object)
        return;
    if (usesImageHost())
        m_imageHost->removeImageChild(object);
    else if (object->parent())
        ChildRemoval::removeChildAtDepth(object->parent(), object->depth());
}

void RichEditField::removeImagesInRange(int64_t first, int64_t end)
{
    if (imageTags.empty() || first >= end)
        return;
    for (size_t i = 0; i < imageTags.size();) {
        ImageTag& image = imageTags[i];
        if (image.anchor >= first && image.anchor < end) {
            detachHolder(image);
            removeImageObject(image.displayObject);
            imageTags.erase(imageTags.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (image.anchor >= end)
            image.anchor -= end - first;
        ++i;
    }
}

ImageTag* RichEditField::findLoadingImage(SObject* object)
{
    std::string name;
    if (!object || !object->instanceName(name))
        return nullptr;
    for (ImageTag& image : imageTags) {
        if (image.isFile && image.id == name)
            return &image;
    }
    return nullptr;
}

void RichEditField::onImageLoaded(SObject* object, SObject* contentRoot, int32_t contentWidth, int32_t contentHeight)
{
    ImageTag* found = findLoadingImage(object);
    if (!found)
        return;
    ImageTag& image = *found;
    image.displayObject = object;
    image.loaded = true;
    outlineArrivedContent(image, contentRoot, contentWidth, contentHeight);
    if (image.hasSize()) {
        rebuildHolder(image);
        if (m_player && contentWidth > 0 && contentHeight > 0) {
            m_player->setPropertyByIndex(object, CorePlayer::kPropertyXScale, 100.0 * image.width / contentWidth);
            m_player->setPropertyByIndex(object, CorePlayer::kPropertyYScale, 100.0 * image.height / contentHeight);
        }
        return;
    }
    image.width = contentWidth;
    image.height = contentHeight;
    calcAutoSizeBounds();
    rebuildHolder(image);
    resetImageInsets();
    reflow(0, 0);
    maxScroll();
    if (m_scriptEvents)
        m_scriptEvents->dispatchEvent("change", true, false);
    if (m_ownerNotices && m_ownerNotices->drivenByOlderEngine())
        m_ownerNotices->queueOlderEngineAction(FieldOwnerNotices::kOlderEngineChangeAction);
    repositionImages();
    placeImagesVertically();
    if (m_owner)
        m_owner->setDirty(SObject::kChanged);
    if (m_autoSize != kAutoSizeNone)
        m_boundsChanged = true;
}

// The arrived content is hit over the image's whole box, not just its ink.
void RichEditField::outlineArrivedContent(const ImageTag& image, SObject* contentRoot, int32_t contentWidth, int32_t contentHeight)
{
    if (!contentRoot)
        return;
    GraphicsCommandList* drawing = contentRoot->ensureGraphics();
    if (!drawing)
        return;
    const int32_t w = 20 * (image.hasSize() ? image.width : contentWidth);
    const int32_t h = 20 * (image.hasSize() ? image.height : contentHeight);
    drawing->appendMoveToTwips(contentRoot, 0, 0);
    drawing->appendLineToTwips(contentRoot, w, 0);
    drawing->appendLineToTwips(contentRoot, w, h);
    drawing->appendLineToTwips(contentRoot, 0, h);
    drawing->appendLineToTwips(contentRoot, 0, 0);
}

// ---- Images under a point -------------------------------------------------------

const ImageTag* RichEditField::imageAt(int32_t x, int32_t y)
{
    if (imageTags.empty())
        return nullptr;
    const int32_t top = y + heightAboveScroll();
    for (const ImageTag& image : imageTags) {
        const int32_t width = twipsToDevice(20 * image.occupiedWidthPixels(), false);
        const int32_t height = occupiedHeight(image);
        const int32_t left = image.align == 1 ? m_layoutRect.xmax - width : m_layoutRect.xmin;
        const int32_t imageTop = m_layoutRect.ymin + image.y;
        if (x > left && x < left + width && top > imageTop && top < imageTop + height)
            return &image;
    }
    return nullptr;
}

} // namespace coreplayer
