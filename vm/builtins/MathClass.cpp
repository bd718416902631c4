#include "vm/builtins/MathClass.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/builtins/RandomValues.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

constexpr int32_t kErrMathNotFunction = 1075;
constexpr int32_t kErrMathNotConstructor = 1076;
// Older content gave the first of two equal zeros.
constexpr uint16_t kFirstOfEqualZeros = uint16_t(1) << 10;

bool isPositiveZero(double x) { return x == 0 && !std::signbit(x); }
bool isNegativeZero(double x) { return x == 0 && std::signbit(x); }

bool firstOfEqualZeros(ClassClosure* self)
{
    return (self->core()->currentContextFlags()->word() & kFirstOfEqualZeros) != 0;
}

} // namespace

ClassClosure* MathClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(MathClass);
    return new (TVgc::GC::collectorOf(classTable), extra) MathClass(classTable);
}

MathClass::MathClass(DispatchTable* classTable) : ClassClosure(classTable) { MathUtils::randomInit(m_random); }

// The generator's state is not left behind in freed memory; a plain store
// into an ending object may be dropped by the compiler.
MathClass::~MathClass() { explicit_bzero(&m_random, sizeof m_random); }

Atom MathClass::call(int32_t, Atom*) { toplevel()->throwTypeError(kErrMathNotFunction); }

Atom MathClass::construct(int32_t, Atom*) { toplevel()->throwTypeError(kErrMathNotConstructor); }

double MathClass::abs(ClassClosure*, double x, MethodEnv*) { return std::fabs(x); }
double MathClass::acos(ClassClosure*, double x, MethodEnv*) { return std::acos(x); }
double MathClass::asin(ClassClosure*, double x, MethodEnv*) { return std::asin(x); }
double MathClass::atan(ClassClosure*, double x, MethodEnv*) { return std::atan(x); }
double MathClass::ceil(ClassClosure*, double x, MethodEnv*) { return std::ceil(x); }
double MathClass::cos(ClassClosure*, double x, MethodEnv*) { return std::cos(x); }
double MathClass::exp(ClassClosure*, double x, MethodEnv*) { return std::exp(x); }
double MathClass::floor(ClassClosure*, double x, MethodEnv*) { return std::floor(x); }
double MathClass::log(ClassClosure*, double x, MethodEnv*) { return std::log(x); }
double MathClass::sin(ClassClosure*, double x, MethodEnv*) { return std::sin(x); }
double MathClass::sqrt(ClassClosure*, double x, MethodEnv*) { return std::sqrt(x); }
double MathClass::tan(ClassClosure*, double x, MethodEnv*) { return std::tan(x); }
double MathClass::atan2(ClassClosure*, double y, double x, MethodEnv*) { return std::atan2(y, x); }
double MathClass::pow(ClassClosure*, double x, double y, MethodEnv*) { return MathUtils::power(x, y); }
double MathClass::round(ClassClosure*, double x, MethodEnv*) { return std::floor(x + 0.5); }

namespace {

std::atomic<RandomValues*> g_randomValues{nullptr};

} // namespace

void RandomValues::install(RandomValues* values) { g_randomValues.store(values); }

RandomValues* RandomValues::current() { return g_randomValues.load(); }

double MathClass::random(ClassClosure* self, MethodEnv*)
{
    if (RandomValues* values = RandomValues::current())
        return values->next();
    VmObject* math = self->toplevel()->builtinClasses()->getOrCreateClass(kClassId);
    // The table holds the Math class object under its id.
    return static_cast<MathClass*>(math)->nextRandom();
}

double MathClass::max(ClassClosure* self, double x, double y, Atom* rest, int32_t restCount, MethodEnv*)
{
    if (std::isnan(x))
        return x;
    if (std::isnan(y))
        return y;
    double m = x < y || (isPositiveZero(y) && x == y) ? y : x;
    for (int32_t i = 0; i < restCount; ++i) {
        const double v = self->core()->convertToNumber(rest[i]);
        if (std::isnan(v))
            return v;
        if (v > m || (isPositiveZero(v) && v == m))
            m = v;
    }
    return m;
}

double MathClass::min(ClassClosure* self, double x, double y, Atom* rest, int32_t restCount, MethodEnv*)
{
    if (std::isnan(x))
        return x;
    if (std::isnan(y))
        return y;
    double m = y < x || (isNegativeZero(y) && x == y) ? y : x;
    for (int32_t i = 0; i < restCount; ++i) {
        const double v = self->core()->convertToNumber(rest[i]);
        if (std::isnan(v))
            return v;
        if (v < m || (isNegativeZero(v) && v == m))
            m = v;
    }
    return m;
}

double MathClass::_max(ClassClosure* self, double x, double y, MethodEnv*)
{
    if (std::isnan(x))
        return x;
    if (std::isnan(y))
        return y;
    if (x > y)
        return x;
    if (isPositiveZero(x) && y == 0)
        return firstOfEqualZeros(self) ? x : y;
    return y;
}

double MathClass::_min(ClassClosure* self, double x, double y, MethodEnv*)
{
    if (std::isnan(x))
        return x;
    if (std::isnan(y))
        return y;
    if (x < y)
        return x;
    if (isNegativeZero(x) && y == 0)
        return firstOfEqualZeros(self) ? x : y;
    return y;
}

} // namespace razuvez
