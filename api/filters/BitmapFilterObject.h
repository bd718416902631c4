#pragma once

// The native part of every script filter: an editor over one native filter
// of the renderer, whose properties convert and clamp script values into
// the filter's parameters (colours as ARGB words, strength in 1/256 steps,
// angles in radians). A display object or a bitmap operation never shares
// the filter: it copies it, so later edits reach it only when it is given
// the filter again; what it gives back are new script filters over copies.

#include <cstdint>
#include <memory>

#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
}

namespace coreplayer::api {

class BitmapDataObject;
class PointObject;

class BitmapFilterObject : public razuvez::VmObject {
public:
    BitmapFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, int32_t kind);
    ~BitmapFilterObject() override;

    // The instance factory of a concrete filter class: a new filter of the
    // kind with the kind's fresh parameters.
    template <int32_t Kind>
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject)
    {
        return makeInstance(classObject, Kind);
    }
    // BitmapFilter itself: ArgumentError 2012.
    static razuvez::VmObject* refuseInstance(razuvez::ClassClosure* classObject);

    // The filter a script object is, or null for any other value.
    static BitmapFilterObject* fromAtom(razuvez::Atom value, razuvez::Toplevel* toplevel);
    // A new script filter of the filter's class holding a copy of it.
    static razuvez::Atom mirror(razuvez::Toplevel* toplevel, const BitmapFilter& filter);

    BitmapFilter& filterCore() { return *m_core; }
    // Run before the filter is copied for a display object or used by a
    // bitmap operation; may raise.
    virtual void prepareForUse(razuvez::MethodEnv* env);

    // ---- Accessors the classes share --------------------------------------------------

    static double getDistance(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setDistance(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getAngle(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setAngle(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    // The primary colour word: the shadow's, glow's, bevel highlight's,
    // convolution's and displacement map's colour.
    static uint32_t getColor(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setColor(BitmapFilterObject* self, uint32_t value, razuvez::MethodEnv* env);
    static double getAlpha(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setAlpha(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    // The bevel's shadow colour.
    static uint32_t getShadowColor(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setShadowColor(BitmapFilterObject* self, uint32_t value, razuvez::MethodEnv* env);
    static double getShadowAlpha(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setShadowAlpha(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    // Blurs are held to 0..255; NaN stores 0.
    static double getBlurX(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setBlurX(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getBlurY(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setBlurY(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static int32_t getQuality(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setQuality(BitmapFilterObject* self, int32_t value, razuvez::MethodEnv* env);
    static double getStrength(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setStrength(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static bool getInner(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setInner(BitmapFilterObject* self, bool value, razuvez::MethodEnv* env);
    static bool getKnockout(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setKnockout(BitmapFilterObject* self, bool value, razuvez::MethodEnv* env);
    static bool getHideObject(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setHideObject(BitmapFilterObject* self, bool value, razuvez::MethodEnv* env);
    // "inner", "outer", and anything else is "full"; null raises 2007.
    static razuvez::String* getType(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setType(BitmapFilterObject* self, razuvez::String* value, razuvez::MethodEnv* env);

    // ---- Gradient stops ---------------------------------------------------------------

    // colors fixes the count of stops (at most 16), alphas fills every
    // counted stop, ratios may only lower the count.
    static razuvez::ArrayObject* getColors(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setColors(BitmapFilterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* getAlphas(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setAlphas(BitmapFilterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* getRatios(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setRatios(BitmapFilterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv* env);

    // ---- Colour matrix and convolution -------------------------------------------------

    // The 20 coefficients, or every cell of the convolution's store. A fill
    // converts elements, which may run script; a matrix or size set that
    // script makes on this filter meanwhile does nothing.
    static razuvez::ArrayObject* getMatrix(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMatrix(BitmapFilterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv* env);
    static double getMatrixX(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMatrixX(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getMatrixY(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMatrixY(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getDivisor(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setDivisor(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getBias(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setBias(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static bool getPreserveAlpha(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setPreserveAlpha(BitmapFilterObject* self, bool value, razuvez::MethodEnv* env);
    static bool getClamp(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setClamp(BitmapFilterObject* self, bool value, razuvez::MethodEnv* env);

    // ---- Displacement map --------------------------------------------------------------

    // Each read is a new BitmapData over the one map.
    static razuvez::VmObject* getMapBitmap(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMapBitmap(BitmapFilterObject* self, BitmapDataObject* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMapPoint(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMapPoint(BitmapFilterObject* self, PointObject* value, razuvez::MethodEnv* env);
    static uint32_t getComponentX(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setComponentX(BitmapFilterObject* self, uint32_t value, razuvez::MethodEnv* env);
    static uint32_t getComponentY(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setComponentY(BitmapFilterObject* self, uint32_t value, razuvez::MethodEnv* env);
    // Held to -65535..65535; NaN stores 0.
    static double getScaleX(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setScaleX(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static double getScaleY(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setScaleY(BitmapFilterObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::String* getMode(BitmapFilterObject* self, razuvez::MethodEnv* env);
    static void setMode(BitmapFilterObject* self, razuvez::String* value, razuvez::MethodEnv* env);

protected:
    FilterRecord& record() { return m_core->parameters(); }

private:
    static razuvez::VmObject* makeInstance(razuvez::ClassClosure* classObject, int32_t kind);
    // The colour word the colour and alpha accessors edit.
    uint32_t& primaryWord();
    // True while an array fill of the matrix runs.
    bool m_filling = false;
    std::unique_ptr<BitmapFilter> m_core;
};

} // namespace coreplayer::api
