// FilterPlugin: finds a filter of its class in the target's list or adds a
// default one, tweens its numbers (colours channel by channel), writes the
// list back at every render and can take the filter out at the end.

#include "game/tween/FilterPlugin.h"

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

enum FilterClassSlot : uint32_t { kFilterVersion, kFilterApi };

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(kFilterVersion, 2.03);
    statics.setNumber(kFilterApi, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    Slots(self).setAtom(kFilterTarget, razuvez::nullObjectAtom);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

Atom filtersOf(CompiledFrame& frame, Atom target) { return key(frame, target, "filters"); }

void setFilters(CompiledFrame& frame, Atom target, Atom filters)
{
    frame.setProperty(frame.publicName("filters"), target, filters);
}

// The last position of a filter of the type, -1 when there is none.
int32_t lastOfType(CompiledFrame& frame, Atom filters, Atom type)
{
    for (int32_t i = int32_t(lengthOf(frame, filters)) - 1; i >= 0; --i) {
        if (isInstanceOf(frame, elementAt(filters, uint32_t(i)), type))
            return i;
    }
    return -1;
}

bool isColorName(razuvez::VmCore* core, razuvez::String* name)
{
    // Packed colours cannot be tweened as plain numbers. Halfway between 0x0000FF and 0xFF0000
    // would be about 0x7F807F, with green that neither end has, so these names get a
    // channel-by-channel record instead.
    return name == core->internCString("color") || name == core->internCString("highlightColor")
           || name == core->internCString("shadowColor");
}

// Names for which steps between two values are not wanted, such as the on/off flags. Their end
// value is written during set-up and gets no record.
bool isSetAtOnce(razuvez::VmCore* core, razuvez::String* name)
{
    for (const char* flag : {"quality", "inner", "knockout", "hideObject"}) {
        if (name == core->internCString(flag))
            return true;
    }
    return false;
}

// The nested colour plug-in becomes the record's target and its changeFactor the tweened property.
// Going from 0 with a change of 1, it receives this plug-in's own factor at each render and works
// out the channels itself.
void addColorRecord(CompiledFrame& frame, VmObject* self, Atom filter, Atom name, Atom end)
{
    const Atom colors = frame.construct(pluginClass(frame, "HexColorsPlugin"));
    frame.callProperty(frame.publicName("initColor"), colors, filter, name,
                       frame.toAtom(double(frame.toUint32(property(frame, filter, name)))),
                       frame.toAtom(double(frame.toUint32(end))));
    push(frame, Slots(self).atom(kPluginTweens), newRecord(frame, colors, text(frame, "changeFactor"), 0, 1, name));
}

void addPropertyRecords(CompiledFrame& frame, VmObject* self, Atom props, Atom propNames)
{
    razuvez::VmCore* core = frame.core();
    // The filter slot must already be filled, as initFilter does before calling this; the current
    // values are read from that object.
    const Atom filter = Slots(self).atom(kFilter);
    for (int32_t i = int32_t(lengthOf(frame, propNames)) - 1; i >= 0; --i) {
        const Atom name = elementAt(propNames, uint32_t(i));
        // Only properties the value actually has are considered, and those already at their end
        // value get no record either.
        if (!hasProperty(frame, props, name))
            continue;
        const Atom end = property(frame, props, name);
        const Atom current = property(frame, filter, name);
        if (looselyEqual(frame, current, end))
            continue;
        razuvez::String* field = frame.coerceToString(name);
        if (isColorName(core, field))
            addColorRecord(frame, self, filter, name, end);
        else if (isSetAtOnce(core, field))
            frame.setProperty(razuvez::Multiname(core->publicNamespaces()->at(frame.pool()->apiVersion()), field),
                              filter, end);
        else
            addPluginTween(frame, self, filter, name, frame.toNumber(current), end, name);
    }
}

// The filter goes back at its position, found again by its class when
// another filter took that place.
Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    const Atom records = plugin.atom(kPluginTweens);
    for (int32_t i = int32_t(lengthOf(frame, records)) - 1; i >= 0; --i) {
        // Numeric and colour records share this one formula. For a colour record, start 0 and
        // change 1 make the written value the factor itself.
        Slots record(razuvez::atomObject(elementAt(records, uint32_t(i))));
        frame.setProperty(razuvez::Multiname(frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()),
                                             frame.coerceToString(record.atom(kRecordProperty))),
                          record.atom(kRecordTarget),
                          frame.toAtom(record.number(kRecordStart) + record.number(kRecordChange) * changeFactor));
    }
    const Atom target = plugin.atom(kFilterTarget);
    // The list is read afresh at each render, so filters that other code has added or removed
    // since the last one are kept.
    const Atom filters = filtersOf(frame, target);
    const Atom type = plugin.atom(kFilterType);
    // The test is by class. If the list was [blur, shadow] with index 1 and the blur has gone,
    // position 1 no longer holds a shadow and the search finds it at 0. With no such filter left,
    // the index becomes the length and the filter is appended.
    if (!isInstanceOf(frame, elementAt(filters, uint32_t(plugin.integer(kFilterIndex))), type)) {
        const int32_t found = lastOfType(frame, filters, type);
        plugin.setInteger(kFilterIndex, found >= 0 ? found : int32_t(lengthOf(frame, filters)));
    }
    razuvez::atomObject(filters)->setByIndex(uint32_t(plugin.integer(kFilterIndex)), plugin.atom(kFilter));
    setFilters(frame, target, filters);
    return razuvez::undefinedAtom;
}

Atom onCompleteTween(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    // The flag is set by initFilter when the value asks for removal; otherwise the filter stays in
    // the list after the tween.
    if (!plugin.flag(kFilterRemove))
        return razuvez::undefinedAtom;
    const Atom target = plugin.atom(kFilterTarget);
    const Atom filters = filtersOf(frame, target);
    const Atom type = plugin.atom(kFilterType);
    const int32_t index = plugin.integer(kFilterIndex);
    // Uses the same search as the render, with one difference: when no filter of the type is left,
    // nothing is cut out and the list is assigned back as it was.
    if (isInstanceOf(frame, elementAt(filters, uint32_t(index)), type))
        spliceOut(frame, filters, uint32_t(index));
    else if (const int32_t found = lastOfType(frame, filters, type); found >= 0)
        spliceOut(frame, filters, uint32_t(found));
    setFilters(frame, target, filters);
    return razuvez::undefinedAtom;
}

// Lets script code reach the same set-up as native plug-ins. The target and filter type slots must
// be filled beforehand, because they are not among the arguments.
Atom initFilterMethod(VmObject* self, Atom props, Atom defaultFilter, VmObject* propNames, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::initFilter(frame, self, props, defaultFilter, atomOf(propNames));
    return razuvez::undefinedAtom;
}

const GameBindings kFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_FilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_FilterPlugin_iinit)},
    {compiled<&initFilterMethod>(methods::com_glidekit_plugins_FilterPlugin_protected_initFilter)},
    {compiled<&onCompleteTween>(methods::com_glidekit_plugins_FilterPlugin_onCompleteTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_FilterPlugin_changeFactor_set)},
};

} // namespace

void FilterPlugin::construct(CompiledFrame& frame, MethodEnv* env, VmObject* self, const char* propName)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    nameThePlugin(frame, self, propName, {propName});
}

void FilterPlugin::initClass(CompiledFrame& frame, VmObject* classObject, std::initializer_list<const char*> propNames)
{
    Slots statics(classObject);
    statics.setNumber(kFilterPluginApi, 1.0);
    // One list is built per concrete class and shared by its instances.
    const Atom names = newArray(frame);
    for (const char* name : propNames)
        push(frame, names, text(frame, name));
    statics.setAtom(kPropNames, names);
}

void FilterPlugin::initFilter(CompiledFrame& frame, VmObject* self, Atom props, Atom defaultFilter, Atom propNames)
{
    Slots plugin(self);
    const Atom target = plugin.atom(kFilterTarget);
    const Atom filters = filtersOf(frame, target);
    // The value may itself be a filter. Its properties then still serve as the end values below,
    // but index, addFilter and remove are looked up in an empty object, so none of them applies.
    const Atom options = isInstanceOf(frame, props, filterClass(frame, "BitmapFilter")) ? frame.newObject({}) : props;
    const Atom index = key(frame, options, "index");
    const Atom type = plugin.atom(kFilterType);
    // An explicit index takes precedence over the search by class; without one the position may be
    // -1 here.
    int32_t position = razuvez::isNullOrUndefined(index) ? lastOfType(frame, filters, type) : frame.toInt32(index);
    // The -1 test must come first, because the cast to unsigned would turn -1 into a huge index.
    // An addFilter of true forces the default in even when a filter was found.
    if (position == -1 || razuvez::isNullOrUndefined(elementAt(filters, uint32_t(position)))
        || looselyEqual(frame, key(frame, options, "addFilter"), razuvez::trueAtom)) {
        // Without an index the default goes to the end: in a list of two filters it lands at
        // position 2. With an index it is stored at that position, replacing what is there instead
        // of moving it along.
        position = razuvez::isNullOrUndefined(index) ? int32_t(lengthOf(frame, filters)) : frame.toInt32(index);
        razuvez::atomObject(filters)->setByIndex(uint32_t(position), defaultFilter);
        setFilters(frame, target, filters);
    }
    plugin.setInteger(kFilterIndex, position);
    // Read back only after a default may have been stored, so the slot holds the filter that is in
    // the list at this position. addPropertyRecords depends on it.
    plugin.setAtom(kFilter, elementAt(filters, uint32_t(position)));
    if (looselyEqual(frame, key(frame, options, "remove"), razuvez::trueAtom)) {
        plugin.setFlag(kFilterRemove, true);
        // The handler is fetched by name from the instance, so a subclass that overrides it has
        // its own version called.
        plugin.setAtom(kPluginOnComplete, frame.getProperty(frame.publicName("onCompleteTween"), self->toAtom()));
    }
    addPropertyRecords(frame, self, props, propNames);
}

void FilterPlugin::start(CompiledFrame& frame, VmObject* self, Atom target, Atom value, const char* filterName,
                         Atom defaultFilter)
{
    // Target and type go into their slots first because initFilter takes them from there, not from
    // its arguments.
    Slots plugin(self);
    plugin.setAtom(kFilterTarget, target);
    plugin.setAtom(kFilterType, filterClass(frame, filterName));
    // The instance's constructor is its concrete class object, whose slot was filled by initClass.
    // This is how shared code gets the property names of the particular plug-in.
    const Atom propNames = Slots(razuvez::atomObject(frame.getProperty(frame.publicName("constructor"), self->toAtom())))
                               .atom(kPropNames);
    initFilter(frame, self, value, defaultFilter, propNames);
}

Atom FilterPlugin::filterClass(CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("zephyl.filters", name));
}

Atom FilterPlugin::qualityOr2(CompiledFrame& frame, Atom value)
{
    // A missing quality is undefined, which converts to 0 and so also ends up as 2.
    const int32_t quality = frame.toInt32(key(frame, value, "quality"));
    return razuvez::intAtom(quality != 0 ? quality : 2);
}

Atom FilterPlugin::flag(CompiledFrame& frame, Atom value, const char* name)
{
    return frame.toAtom(truthyKey(frame, value, name));
}

} // namespace vyr::game::tween
