#pragma once

// The class object of Math: the holder of the generator behind Math.random
// and of the Math natives, which Number's static copies share. Math is
// neither callable nor constructible.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"
#include "vm/core/MathUtils.h"

namespace razuvez {

class MethodEnv;

class MathClass : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 16;
    // The declared constants (E to SQRT2 and NegInfinity, all Numbers) follow
    // the generator; a class object whose native part is larger than its
    // base's holds its slots in that part, so the binding's size covers them.
    static constexpr size_t kSlotAreaSize = 9 * sizeof(double);

    explicit MathClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    ~MathClass() override;

    // TypeError 1075.
    Atom call(int32_t argc, Atom* argv) override;
    // TypeError 1076.
    Atom construct(int32_t argc, Atom* argv) override;

    // [0, 1).
    double nextRandom() { return MathUtils::randomDouble(m_random); }

    // ---- Natives of Math and of Number's copies (receiver: either class) -----
    static double abs(ClassClosure* self, double x, MethodEnv* env);
    static double acos(ClassClosure* self, double x, MethodEnv* env);
    static double asin(ClassClosure* self, double x, MethodEnv* env);
    static double atan(ClassClosure* self, double x, MethodEnv* env);
    static double ceil(ClassClosure* self, double x, MethodEnv* env);
    static double cos(ClassClosure* self, double x, MethodEnv* env);
    static double exp(ClassClosure* self, double x, MethodEnv* env);
    static double floor(ClassClosure* self, double x, MethodEnv* env);
    static double log(ClassClosure* self, double x, MethodEnv* env);
    static double sin(ClassClosure* self, double x, MethodEnv* env);
    static double sqrt(ClassClosure* self, double x, MethodEnv* env);
    static double tan(ClassClosure* self, double x, MethodEnv* env);
    static double atan2(ClassClosure* self, double y, double x, MethodEnv* env);
    static double pow(ClassClosure* self, double x, double y, MethodEnv* env);
    // floor(x + 0.5): never -0.
    static double round(ClassClosure* self, double x, MethodEnv* env);
    // Always Math's generator, whichever class asks.
    static double random(ClassClosure* self, MethodEnv* env);
    // A NaN answers at once; later values are not converted.
    static double max(ClassClosure* self, double x, double y, Atom* rest, int32_t restCount, MethodEnv* env);
    static double min(ClassClosure* self, double x, double y, Atom* rest, int32_t restCount, MethodEnv* env);
    // Equal zeros give x only under compatibility bit 10 of the running code.
    static double _max(ClassClosure* self, double x, double y, MethodEnv* env);
    static double _min(ClassClosure* self, double x, double y, MethodEnv* env);

private:
    TRandomFast m_random;
};

} // namespace razuvez
