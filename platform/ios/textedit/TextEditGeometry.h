#pragma once

// Where the native editor of an input field goes and how it looks: the
// field's stage rectangle in points of the stage view, the editor's frame
// and text insets, its font size and colour, and the platform code of the
// field's alignment. The editor must lie exactly over the field
// it edits, so each offset below answers one of the platform controls' own
// insets. The field's keyboard maps as a StageText's does (StageTextCodes).

#include <cstdint>
#include <optional>

#include "host/uikit/ViewRect.h"
#include "player/geom/SRect.h"

namespace coreplayer {
class SObject;
}

namespace vyr {

// Rectangles of the stage view, in points.
using EditorRect = host::ViewRect;

// What the stage view and the player tell about the screen.
struct EditorScreen {
    double screenScale = 1;           // device pixels per point
    double scaleX = 1;                // stage content to the view's points
    double scaleY = 1;
    std::optional<double> fullScreen; // the full-screen factor, when it applies
    int32_t swfVersionCeiling = 66;
};

// The platform's text alignments.
enum EditorAlignment : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

struct EditorFrame {
    EditorRect frame;
    // Single-line: whether the clear button shows (mode always, else never).
    bool clearButton = false;
    // Multiline: the text view's left and top text insets (its content
    // inset is their negation).
    double leftMargin = 0;
    double topMargin = 0;
};

struct EditorColour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool operator==(const EditorColour&) const = default;
};

class TextEditGeometry {
public:
    // The factor a full-screen source rectangle scales the stage by in the
    // window, or nothing when the stage is not full screen, scales on the
    // GPU, or has no source rectangle.
    static std::optional<double> fullScreenFactor(bool fullScreen, bool gpuScaling, const coreplayer::SRECT& source,
                                                  double windowWidth, double windowHeight);

    // Each coordinate in whole pixels (twips ÷ 20, truncated), then scaled.
    static EditorRect twipsToPoints(const coreplayer::SRECT& twips, double scaleX, double scaleY);

    // The field's stage rectangle (twips, or points for content below SWF 8)
    // when an editing session starts: scaled in whole units first.
    static EditorRect fieldBounds(const coreplayer::SRECT& stageBounds, const EditorScreen& screen);
    // The same when the rectangle changes during a session: converted first,
    // then scaled in floating point.
    static EditorRect changedFieldBounds(const coreplayer::SRECT& stageBounds, const EditorScreen& screen);

    // Twice the products of the x and y scales of the field and its
    // ancestors below the root of its display list: (2, 2) when unscaled.
    struct Gutter {
        double x = 2;
        double y = 2;
    };
    static Gutter gutterPoint(const coreplayer::SObject& field);

    // leftMarginDevice: the field's default left margin in device twips.
    static EditorFrame editorFrame(const EditorRect& bounds, bool multiline, int32_t leftMarginDevice,
                                   EditorAlignment alignment, Gutter gutter, const EditorScreen& screen);

    // The format's size in points of the stage view, and the whole size
    // the native font is asked for.
    static double fontSize(double formatSize, const EditorScreen& screen);
    static int32_t fontPointSize(double formatSize, const EditorScreen& screen);

    static EditorColour colour(uint32_t argb);
    // The field's alignment (0 left, 1 right, 2 centre, others justify).
    static EditorAlignment alignment(int32_t fieldAlignment);
};

} // namespace vyr
