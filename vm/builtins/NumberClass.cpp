/*
 * Converts values to numbers and writes numbers as text for the script methods of Number. The
 * constructor registers the class object under kClassId, which is how the script half finds it
 * again to use as the receiver of the natives. The text natives check their arguments, format into
 * a local NumberText and turn that into a String.
 */
#include "vm/builtins/NumberClass.h"

#include <bit>
#include <cmath>

#include "vm/abc/Traits.h"
#include "vm/core/MathUtils.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/NumberText.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

constexpr int32_t kErrInvalidPrecision = 1002;
constexpr int32_t kErrInvalidRadix = 1003;

String* textOf(VmCore* core, const NumberText& text) { return core->newStringLatin1(text.chars(), text.length()); }

// Passes the offending precision and both bounds to the error message, in that order. It does not
// return, so _convert can go on to format without a further test.
[[noreturn]] void throwPrecisionRange(NumberClass* self, int32_t precision, int32_t low, int32_t high)
{
    VmCore* core = self->core();
    self->toplevel()->throwRangeErrorArgs(kErrInvalidPrecision, core->internInt(precision), core->internInt(low),
                                          core->internInt(high));
}

} // namespace

ClassClosure* NumberClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(NumberClass);
    return new (TVgc::GC::collectorOf(classTable), extra) NumberClass(classTable);
}

NumberClass::NumberClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Number, this);
    toplevel()->builtinClasses()->setClass(kClassId, this);
    createPrototype();
}

// argv[1] is the first argument. Without one the answer is the int atom 0, and construct shares
// this path.
Atom NumberClass::call(int32_t argc, Atom* argv) { return argc > 0 ? core()->numberAtom(argv[1]) : zeroIntAtom; }

String* NumberClass::_convert(NumberClass* self, double x, int32_t precision, int32_t mode, MethodEnv*)
{
    // The range is tested before x is looked at, so a bad precision throws even for NaN. Precision
    // 21 is accepted in this mode only, and 0 only in the others.
    if (mode == kPrecision) {
        if (precision < 1 || precision > 21)
            throwPrecisionRange(self, precision, 1, 21);
    } else if (uint32_t(precision) > 20) {
        throwPrecisionRange(self, precision, 0, 20);
    }
    NumberText text;
    MathUtils::convertDoubleToString(DoubleFormat(mode), precision, x, text);
    return textOf(self->core(), text);
}

String* NumberClass::_numberToString(NumberClass* self, double x, int32_t radix, MethodEnv*)
{
    VmCore* core = self->core();
    // This test comes before the radix check, so NaN with radix 99 gives its text and no error.
    if (radix == 10 || !std::isfinite(x))
        return core->doubleToString(x);
    NumberText text;
    if (!MathUtils::doubleToStringRadix(radix, x, text))
        self->toplevel()->throwRangeErrorArgs(kErrInvalidRadix, core->internInt(radix));
    return textOf(core, text);
}

double NumberClass::_minValue(NumberClass*, MethodEnv*)
{
    // Read through a volatile so that the test happens on this processor,
    // not in the compiler.
    volatile double subnormal = std::bit_cast<double>(uint64_t{1});
    if (subnormal != 0)
        return subnormal;
    // Exponent field 1 with an empty fraction is 2^-1022, the smallest normal double; the bit
    // pattern 1 above is 2^-1074.
    return std::bit_cast<double>(uint64_t{0x0010000000000000});
}

} // namespace razuvez
