/*
 * Runs interpreted functions as the script code of a loaded block, where names, scopes,
 * exceptions, closures and classes come into play. A test assembles bytecode, registers it with
 * function or compiledFunction, calls load, and then calls the functions by name; what they refer
 * to must be in the block before the load. Compiled functions reach interpreted ones through a
 * CompiledFrame and a property call on the global object, and interpreted ones reach compiled ones
 * with callproperty. Tests that define a class also pass load a script initialiser that creates
 * it.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <functional>
#include <utility>

#include "ScriptBlockFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"

namespace razuvez {
namespace {

// Compiled functions of the block, calling back into interpreted ones by
// name on the global object, their receiver (an object of the script's
// type, so an untagged pointer).

// return half(value) where half is compiled
double compiledHalf(VmObject*, double value, MethodEnv*) { return value / 2; }

// return times(value, 2) where times is interpreted
Atom compiledCallsInterpreted(VmObject* global, Atom value, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The receiver comes in as an untagged pointer and has to be turned into an atom before it can
    // be the base of a property call.
    return frame.callProperty(frame.publicName("times"), global->toAtom(), value, intAtom(2));
}

// try { return thrower(value) } catch (e) { return e }
Atom compiledCatches(VmObject* global, Atom value, MethodEnv* env)
{
    static const AotHandlerRecord kHandlers[] = {{0, 10, 0, 0, 0}};
    // The null entry is the untyped catch (e), which takes a value of any type.
    static Traits* const kTypes[] = {nullptr};
    CompiledFrame frame(env);
    CompiledTry guard(frame, kHandlers, kTypes);
    // The first pass returns 0 and makes the call. A throw comes back to this same point with a
    // nonzero value and goes on below the block, so the jump buffer must be set in this function,
    // whose frame is still live at that time.
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        const Atom result = frame.callProperty(frame.publicName("thrower"), global->toAtom(), value);
        guard.leave();
        return result;
    }
    // The handler is matched before the caught value is read.
    guard.matchHandler();
    return guard.caught();
}

Atom compiledThrowsTypeError(VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Control leaves through the throw, so there is no Atom to return.
    frame.throwError(Toplevel::kTypeErrorClass, 1034);
}

// return zephyl.utils.Dictionary, named by its package as game code names it
Atom compiledDictionaryClass(VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.getLex(frame.packageName("zephyl.utils", "Dictionary"));
}

// return zephyl.utils.ByteArray
Atom compiledByteArrayClass(VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.getLex(frame.packageName("zephyl.utils", "ByteArray"));
}

class InterpreterScriptTest : public ScriptBlockFixture {
protected:
    // function times(a:int, b:Number):Number { return a * b }
    void defineTimes()
    {
        CodeBuilder code;
        // The operands have different declared types, so a call checks both an int and a Number
        // conversion before the multiplication.
        code.op(OP_getlocal1).op(OP_getlocal2).op(OP_multiply).op(OP_returnvalue);
        function("times", {"int", "Number"}, "Number", code);
    }

    // function thrower(x) { throw x }
    void defineThrower()
    {
        CodeBuilder code;
        // The throw ends the body, so no return instruction follows.
        code.op(OP_getlocal1).op(OP_throw);
        function("thrower", {""}, "", code);
    }

    // Calls the named function of the global object with its argument and
    // answers what it returns: getlocal0 is the global.
    CodeBuilder callsByName(std::string_view callee, int argc)
    {
        CodeBuilder code;
        // callproperty expects the receiver below its arguments, so the global goes first and
        // locals 1 to argc follow in order. For one argument the body is getlocal0, getlocal 1,
        // callproperty, returnvalue.
        code.op(OP_getlocal0);
        for (int i = 1; i <= argc; ++i)
            code.op(OP_getlocal, {uint32_t(i)});
        code.op(OP_callproperty, {name(callee), uint32_t(argc)}).op(OP_returnvalue);
        return code;
    }

    Atom typeError()
    {
        // Element 0 is the receiver's place and is not counted, so a call with 0 arguments still
        // passes an array of one. The other argument arrays given to call and construct follow the
        // same rule.
        Atom argv[] = {nullObjectAtom};
        return builtinClass(builtin::classes::TypeError)->construct(0, argv);
    }

    uint32_t runtimeName()
    {
        abcasm::MultinameEntry entry;
        // This kind fixes the namespaces but not the name, which the instruction takes from the
        // operand stack when it runs. Code using it must push the name after the object.
        entry.kind = abcasm::MultinameKind::MultinameL;
        entry.nsSet = abc.nsSet({publicNs});
        return abc.multiname(entry);
    }
};

TEST_F(InterpreterScriptTest, AFunctionOfTheBlockRunsFromItsBody)
{
    defineTimes();
    load();
    EXPECT_EQ(atomDouble(call("times", {intAtom(3), number(0.5)})), 1.5);
    // The string "4" becomes the int 4 at the call, and 4 * 2 comes back as an integer atom
    // although the declared result is Number.
    EXPECT_EQ(call("times", {str("4"), intAtom(2)}), intAtom(8));
}

TEST_F(InterpreterScriptTest, CompiledAndInterpretedCodeCallEachOtherWithValuesIntact)
{
    defineTimes();
    compiledFunction("half", {"Number"}, "Number", &compiledHalf);
    compiledFunction("viaCompiled", {""}, "", &compiledCallsInterpreted);
    function("viaInterpreted", {""}, "", callsByName("half", 1));
    load();
    // 21 goes from the compiled function into the interpreted times and comes back as 21 * 2 = 42.
    EXPECT_EQ(call("viaCompiled", {intAtom(21)}), intAtom(42));
    // The compiled half takes and returns an unboxed double, so 0.75 is unboxed on the way in and
    // 0.375 boxed on the way out. Both are exact in binary, so equality is a fair test.
    const Atom half = call("viaInterpreted", {number(0.75)});
    ASSERT_TRUE(isDoubleAtom(half));
    EXPECT_EQ(atomDouble(half), 0.375);
}

TEST_F(InterpreterScriptTest, ErrorsCrossBetweenCompiledAndInterpretedFrames)
{
    defineThrower();
    compiledFunction("catcher", {""}, "", &compiledCatches);
    compiledFunction("typeErrorRaiser", {}, "", &compiledThrowsTypeError);
    // try { typeErrorRaiser() } catch (e:TypeError) { return 1 }
    CodeBuilder code;
    // The range from "from" to "to" covers the call. The handler starts with the caught value as
    // its only operand, which pop discards before 1 is pushed.
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label handler = code.newLabel();
    code.bind(from).op(OP_getlocal0).op(OP_callpropvoid, {name("typeErrorRaiser"), 0}).op(OP_returnvoid).bind(to);
    code.bind(handler).op(OP_pop).pushbyte(1).op(OP_returnvalue);
    code.handler(from, to, handler, name("TypeError"));
    function("catchesCompiled", {}, "", code);
    load();
    // The interpreted thrower raises 5, the compiled handler catches it and returns the same atom.
    EXPECT_EQ(call("catcher", {intAtom(5)}), intAtom(5)) << "the interpreted throw reached the compiled handler";
    // The opposite direction: the compiled function raises a TypeError, and the typed handler of
    // the interpreted caller answers 1.
    EXPECT_EQ(call("catchesCompiled", {}), intAtom(1));
    // With no handler at all the thrown string must show up in the text of the error.
    EXPECT_NE(callError("thrower", {str("out")}).find("out"), std::string::npos);
}

// try { throw x } catch (e:TypeError) { return 1 } catch (e) { return 2 }
TEST_F(InterpreterScriptTest, TheFirstHandlerWhoseRangeAndTypeFitCatches)
{
    CodeBuilder code;
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label typed = code.newLabel();
    Label any = code.newLabel();
    code.bind(from).op(OP_getlocal1).op(OP_throw).bind(to);
    code.bind(typed).op(OP_pop).pushbyte(1).op(OP_returnvalue);
    code.bind(any).op(OP_pop).pushbyte(2).op(OP_returnvalue);
    // Handlers are tried in the order they are added, so the typed one must come first. The other
    // way round, the untyped one would catch everything and both calls below would answer 2.
    code.handler(from, to, typed, name("TypeError")).handler(from, to, any);
    function("kind", {""}, "", code);
    load();
    EXPECT_EQ(call("kind", {typeError()}), intAtom(1));
    // An integer is not a TypeError, so the first handler is passed over and the second answers 2.
    EXPECT_EQ(call("kind", {intAtom(3)}), intAtom(2));
}

// A throw from inside a handler is matched against the handlers from the
// first again: the handler's own range does not cover it, the outer one does.
TEST_F(InterpreterScriptTest, AThrowInsideAHandlerIsCaughtByTheEnclosingRange)
{
    CodeBuilder code;
    Label from = code.newLabel();
    Label innerEnd = code.newLabel();
    Label inner = code.newLabel();
    Label outerEnd = code.newLabel();
    Label outer = code.newLabel();
    // innerEnd is the end of the inner range and also the address of the inner handler, so the
    // handler's code lies outside the range it serves.
    code.bind(from).op(OP_getlocal1).op(OP_throw).bind(innerEnd);
    // The caught value is already on the stack, so pushing 3 and adding gives 4 + 3 = 7, which is
    // thrown again before outerEnd and so inside the outer range.
    code.bind(inner).pushbyte(3).op(OP_add).op(OP_throw).bind(outerEnd);
    code.bind(outer).op(OP_returnvalue);
    // Both ranges cover the first throw, and the inner handler takes it because it is listed
    // first. If the outer one came first, the answer would be 4 instead of 7.
    code.handler(from, innerEnd, inner).handler(from, outerEnd, outer);
    function("nested", {""}, "", code);
    load();
    EXPECT_EQ(call("nested", {intAtom(4)}), intAtom(7));
}

TEST_F(InterpreterScriptTest, CallingOrConstructingANonObjectRaises1006And1007)
{
    CodeBuilder calls;
    // OP_call takes the function, then the receiver, then the arguments: 5 is the value being
    // called and null its receiver.
    calls.pushbyte(5).op(OP_pushnull).op(OP_call, {0}).op(OP_returnvalue);
    function("callNumber", {}, "", calls);
    CodeBuilder constructs;
    // OP_construct has no receiver operand, so the value to construct stands alone.
    constructs.pushbyte(5).op(OP_construct, {0}).op(OP_returnvalue);
    function("constructNumber", {}, "", constructs);
    load();
    // The text is printed on failure, so a different error can be told from a missing one.
    EXPECT_NE(callError("callNumber", {}).find("#1006"), std::string::npos) << callError("callNumber", {});
    EXPECT_NE(callError("constructNumber", {}).find("#1007"), std::string::npos);
}

// var o = {a: 1, b: 2}, sum = 0; for each (var v in o) sum += v; return sum
TEST_F(InterpreterScriptTest, ForEachWithHasnext2VisitsEveryValue)
{
    CodeBuilder code;
    Label top = code.newLabel();
    Label done = code.newLabel();
    code.op(OP_pushstring, {abc.string("a")}).pushbyte(1).op(OP_pushstring, {abc.string("b")}).pushbyte(2);
    // newobject takes two name and value pairs from the stack. Local 1 keeps the object, local 2
    // the iteration index, which must start at 0, and local 3 the sum.
    code.op(OP_newobject, {2}).op(OP_setlocal1).pushbyte(0).op(OP_setlocal2).pushbyte(0).op(OP_setlocal3);
    // The operands of hasnext2 are the numbers of the locals holding the object and the index. It
    // updates them in place and pushes whether a property is left, so the index needs no increment
    // in the loop.
    code.bind(top).op(OP_label).op(OP_hasnext2, {1, 2}).branch(OP_iffalse, done);
    // nextvalue takes the object and the index just advanced. The total 1 + 2 = 3 does not depend
    // on the order in which the properties are visited.
    code.op(OP_getlocal3).op(OP_getlocal1).op(OP_getlocal2).op(OP_nextvalue).op(OP_add).op(OP_setlocal3);
    code.branch(OP_jump, top).bind(done).op(OP_getlocal3).op(OP_returnvalue);
    function("sumValues", {}, "", code);
    load();
    EXPECT_EQ(call("sumValues", {}), intAtom(3));
}

// var a = [10, 20, 30]; a[i] = v; return a[j]
TEST_F(InterpreterScriptTest, RunTimeIntegerNamesIndexArrays)
{
    const uint32_t element = runtimeName();
    CodeBuilder code;
    // setproperty uses up one reference to the array, so dup leaves a second one for the read that
    // follows.
    code.pushbyte(10).pushbyte(20).pushbyte(30).op(OP_newarray, {3}).op(OP_dup);
    // The stack holds array, index and value in that order; the index is the run-time name the
    // multiname asks for.
    code.op(OP_getlocal1).op(OP_getlocal2).op(OP_setproperty, {element});
    code.op(OP_getlocal3).op(OP_getproperty, {element}).op(OP_returnvalue);
    function("element", {"", "", ""}, "", code);
    load();
    // Writing element 1 must leave element 2 at 30.
    EXPECT_EQ(call("element", {intAtom(1), str("x"), intAtom(2)}), intAtom(30));
    EXPECT_EQ(textOf(call("element", {intAtom(1), str("x"), intAtom(1)})), "x");
    // Index 5 lies beyond the three elements, so the write has to extend the array before the same
    // index can be read back.
    EXPECT_EQ(call("element", {intAtom(5), intAtom(1), intAtom(5)}), intAtom(1));
}

// function adder(x) { return function (y) { return x + y } }
TEST_F(InterpreterScriptTest, AClosureSeesTheActivationItWasMadeIn)
{
    const uint32_t x = name("x");
    CodeBuilder inner;
    // x is not a local of the inner function: findpropstrict searches the scopes captured with the
    // closure for it, while y is the function's own local 1.
    inner.op(OP_findpropstrict, {x}).op(OP_getproperty, {x}).op(OP_getlocal1).op(OP_add).op(OP_returnvalue);
    // The inner function is registered as a bare method without a global name. It must exist
    // before the outer code is assembled, because newfunction refers to it by index.
    const uint32_t innerIndex = bodyMethod("", {""}, "", inner);
    CodeBuilder outer;
    // The global is pushed as the first scope and the new activation as the second, so the closure
    // captures both. Local 2 keeps the activation for the store that follows.
    outer.op(OP_getlocal0).op(OP_pushscope).op(OP_newactivation).op(OP_dup).op(OP_setlocal2).op(OP_pushscope);
    // Slot numbers start at 1, and x is the activation's only slot. Without this copy the closure
    // would not find the argument, which otherwise lives only in a local.
    outer.op(OP_getlocal2).op(OP_getlocal1).op(OP_setslot, {1});
    outer.op(OP_newfunction, {innerIndex}).op(OP_returnvalue);
    function("adder", {""}, "", outer, abcasm::MethodFlag::NeedActivation);
    // The activation's variables are the traits of the method body. The last body is adder's only
    // as long as no other is added between the call above and this line.
    abc.block().bodies.back().traits.push_back(abcasm::Trait::slot(x, 0));
    load();
    const Atom add5 = call("adder", {intAtom(5)});
    ASSERT_TRUE(isObjectAtom(add5));
    // adder has returned by now, so the answer 5 + 3 = 8 relies on the activation outliving its
    // call.
    Atom args[] = {nullObjectAtom, intAtom(3)};
    EXPECT_EQ(atomObject(add5)->call(1, args), intAtom(8));
}

TEST_F(InterpreterScriptTest, DomainMemoryOutsideItsSizeRaises1506)
{
    CodeBuilder code;
    // li8 takes the address from the stack and pushes the byte found there.
    code.op(OP_getlocal1).op(OP_li8).op(OP_returnvalue);
    function("load8", {"int"}, "", code);
    load();
    // Address 0 can be read though the test has set up no memory, and holds 0; an address of a
    // thousand million is past the end and raises the error.
    EXPECT_EQ(call("load8", {intAtom(0)}), intAtom(0));
    EXPECT_NE(callError("load8", {intAtom(1000000000)}).find("#1506"), std::string::npos);
}

// try { throw x } catch (e) { return e } through the catch scope's variable;
// the handler pushes the scopes back first, as compiled script code does
TEST_F(InterpreterScriptTest, ACatchScopeHoldsTheCaughtValueInItsVariable)
{
    const uint32_t e = name("e");
    CodeBuilder code;
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label handler = code.newLabel();
    code.bind(from).op(OP_getlocal1).op(OP_throw).bind(to);
    // The caught value is the first operand. newcatch 0 makes the scope for handler 0, and dup and
    // pushscope leave value and scope on the stack; swap puts the scope below the value, as
    // setslot needs it.
    code.bind(handler).op(OP_getlocal0).op(OP_pushscope).op(OP_newcatch, {0}).op(OP_dup).op(OP_pushscope).op(OP_swap).op(OP_setslot, {1});
    // The variable is read by name and not from the slot, so the test also shows that the catch
    // scope is searched.
    code.op(OP_findpropstrict, {e}).op(OP_getproperty, {e}).op(OP_returnvalue);
    // Type 0 catches anything, and e names the variable that the catch scope holds.
    code.handler(from, to, handler, 0, e);
    function("caught", {""}, "", code);
    load();
    EXPECT_EQ(call("caught", {intAtom(42)}), intAtom(42));
}

// with ({v: 9}) return v
TEST_F(InterpreterScriptTest, AWithScopeAnswersNamesFirst)
{
    const uint32_t v = name("v");
    CodeBuilder code;
    code.op(OP_pushstring, {abc.string("v")}).pushbyte(9).op(OP_newobject, {1}).op(OP_pushwith);
    // No global named v is defined, so findpropstrict would raise an error if the with scope were
    // not searched. The value stays on the operand stack when popscope removes the scope.
    code.op(OP_findpropstrict, {v}).op(OP_getproperty, {v}).op(OP_popscope).op(OP_returnvalue);
    function("withScope", {}, "", code);
    load();
    EXPECT_EQ(call("withScope", {}), intAtom(9));
}

// class Point { var x; function Point(x) { this.x = x } function getX() { return x } }
// defined by the script, its methods interpreted
TEST_F(InterpreterScriptTest, ANewClassOfInterpretedMethodsConstructsAndCalls)
{
    const uint32_t x = name("x");
    const uint32_t point = name("Point");
    const uint32_t object = name("Object");
    CodeBuilder constructor;
    // The superclass constructor runs first. The second getlocal0 is the target of the setproperty
    // below and local 1 its value.
    constructor.op(OP_getlocal0).op(OP_constructsuper, {0}).op(OP_getlocal0).op(OP_getlocal1);
    constructor.op(OP_setproperty, {x}).op(OP_returnvoid);
    CodeBuilder getX;
    getX.op(OP_getlocal0).op(OP_getproperty, {x}).op(OP_returnvalue);
    CodeBuilder classInit;
    classInit.op(OP_returnvoid);
    abcasm::InstanceInfo instance;
    instance.name = point;
    instance.superName = object;
    instance.flags = abcasm::InstanceFlag::Sealed;
    instance.iinit = bodyMethod("Point", {""}, "", constructor);
    // The slot has type 0, which leaves x untyped, as in the source above.
    instance.traits = {abcasm::Trait::slot(x, 0), abcasm::Trait::method(name("getX"), bodyMethod("getX", {}, "", getX))};
    abcasm::ClassInfo classInfo;
    classInfo.cinit = bodyMethod("", {}, "", classInit);
    abc.addClass(instance, classInfo);
    // The global needs a slot for the class, in which the script's initproperty stores it.
    traits.push_back(abcasm::Trait::classSlot(point, 0));

    CodeBuilder script;
    // getscopeobject leaves the global on the operand stack, where it waits below everything else
    // until initproperty uses it as the target. Object is pushed as a scope so that the new class
    // captures its base class in its scope chain.
    script.op(OP_getlocal0).op(OP_pushscope).op(OP_getscopeobject, {0}).op(OP_getlex, {object}).op(OP_pushscope);
    // newclass takes the base class from the stack and leaves the new class there. Its operand 0
    // is the index of the class added above. Object's scope is popped once the class has been
    // made.
    script.op(OP_getlex, {object}).op(OP_newclass, {0}).op(OP_popscope).op(OP_initproperty, {point});
    script.op(OP_returnvoid);
    load(script);

    const Atom pointClass = functionValue("Point");
    ASSERT_TRUE(isObjectAtom(pointClass));
    Atom argv[] = {nullObjectAtom, intAtom(12)};
    // One argument is counted, 12; the null in element 0 is the receiver's place.
    const Atom p = atomObject(pointClass)->construct(1, argv);
    ASSERT_TRUE(isObjectAtom(p));
    const Atom method = property(p, "getX");
    ASSERT_TRUE(isObjectAtom(method));
    // The method was read as a value, so the call passes the instance as receiver explicitly.
    Atom callArgs[] = {p};
    EXPECT_EQ(atomObject(method)->call(0, callArgs), intAtom(12));
}

// var answer:int = 42
// class Holder {
//     static const LABEL:String = "ready"; static var LIMIT:Number = -1.5;
//     var count:int = 7; var flag:Boolean = true; var ratio:Number = 2.5; var tag = "t"; var before:int;
//     function Holder(r) { super(); before = count; ratio = r }
// }
// The declared values are in the slots before the initialisers' bodies run,
// which may then change them.
TEST_F(InterpreterScriptTest, InterpretedInitialisersFindTheDeclaredSlotValuesStored)
{
    const uint32_t holder = name("Holder");
    const uint32_t object = name("Object");
    CodeBuilder constructor;
    constructor.op(OP_getlocal0).op(OP_constructsuper, {0});
    // Copies count into before as soon as the superclass constructor returns, so that before
    // records what the slot held when the body ran.
    constructor.op(OP_getlocal0).op(OP_getlocal0).op(OP_getproperty, {name("count")}).op(OP_setproperty, {name("before")});
    // ratio is declared as 2.5 and overwritten by the argument, which shows that a declared value
    // is not stored again after the body.
    constructor.op(OP_getlocal0).op(OP_getlocal1).op(OP_setproperty, {name("ratio")}).op(OP_returnvoid);
    CodeBuilder classInit;
    classInit.op(OP_returnvoid);
    abcasm::InstanceInfo instance;
    instance.name = holder;
    instance.superName = object;
    instance.flags = abcasm::InstanceFlag::Sealed;
    instance.iinit = bodyMethod("Holder", {""}, "", constructor);
    // The slots cover an int, a Boolean, a Number and an untyped value with declared defaults;
    // before has none, so a 7 in it can only come from the constructor.
    instance.traits = {abcasm::Trait::slot(name("count"), name("int"), abc.intValue(7)),
                       abcasm::Trait::slot(name("flag"), name("Boolean"), abcasm::AbcBuilder::trueValue()),
                       abcasm::Trait::slot(name("ratio"), name("Number"), abc.doubleValue(2.5)),
                       abcasm::Trait::slot(name("tag"), 0, abc.stringValue("t")),
                       abcasm::Trait::slot(name("before"), name("int"))};
    abcasm::ClassInfo classInfo;
    classInfo.cinit = bodyMethod("", {}, "", classInit);
    // Traits of the class information are the static ones. The class initialiser returns at once,
    // so LABEL and LIMIT can get their values only from these declarations.
    classInfo.traits = {abcasm::Trait::constant(name("LABEL"), name("String"), abc.stringValue("ready")),
                        abcasm::Trait::slot(name("LIMIT"), name("Number"), abc.doubleValue(-1.5))};
    abc.addClass(instance, classInfo);
    traits.push_back(abcasm::Trait::classSlot(holder, 0));
    // The script's code never assigns answer, so the 42 read below must come from the declaration.
    traits.push_back(abcasm::Trait::slot(name("answer"), name("int"), abc.intValue(42)));

    CodeBuilder script;
    script.op(OP_getlocal0).op(OP_pushscope).op(OP_getscopeobject, {0}).op(OP_getlex, {object}).op(OP_pushscope);
    // The same sequence as in the class test above: global and Object as scopes, then the class is
    // made and stored on the global.
    script.op(OP_getlex, {object}).op(OP_newclass, {0}).op(OP_popscope).op(OP_initproperty, {holder});
    script.op(OP_returnvoid);
    load(script);

    EXPECT_EQ(property(blockGlobal()->toAtom(), "answer"), intAtom(42));
    const Atom holderClass = functionValue("Holder");
    ASSERT_TRUE(isObjectAtom(holderClass));
    EXPECT_EQ(textOf(property(holderClass, "LABEL")), "ready");
    EXPECT_EQ(textOf(property(holderClass, "LIMIT")), "-1.5");
    Atom argv[] = {nullObjectAtom, number(0.25)};
    const Atom h = atomObject(holderClass)->construct(1, argv);
    ASSERT_TRUE(isObjectAtom(h));
    const struct {
        const char* slot;
        const char* value;
    } expected[] = {{"count", "7"}, {"flag", "true"}, {"tag", "t"}, {"before", "7"}, {"ratio", "0.25"}};
    // before reads 7 because count was filled before the constructor ran, and ratio reads 0.25
    // because the constructor had the last word.
    for (const auto& slot : expected)
        EXPECT_EQ(textOf(property(h, slot.slot)), slot.value) << slot.slot;
}

// One-argument functions of the conversion and type-test instructions,
// answered as text.
TEST_F(InterpreterScriptTest, ConversionsAndTypeTestsOfOneValue)
{
    const uint32_t stringType = name("String");
    const uint32_t arrayName = name("Array");
    // Each entry writes just the instructions under test, which find the argument on the stack and
    // leave one result there.
    const struct {
        const char* name;
        std::function<void(CodeBuilder&)> write;
        // Arguments are given as functions, so the strings among them are made at the call, after
        // the load, and not while the table is built.
        std::vector<std::pair<std::function<Atom()>, const char*>> cases;
    } functions[] = {
        {"typeOf", [](CodeBuilder& c) { c.op(OP_typeof); },
         {{[] { return intAtom(1); }, "number"}, {[this] { return str("s"); }, "string"},
          {[] { return undefinedAtom; }, "undefined"}, {[] { return nullObjectAtom; }, "object"}}},
        {"toStringOrNull", [](CodeBuilder& c) { c.op(OP_coerce_s); },
         {{[] { return intAtom(5); }, "5"}, {[] { return undefinedAtom; }, "null"}}},
        {"isString", [stringType](CodeBuilder& c) { c.op(OP_istype, {stringType}); },
         {{[this] { return str("s"); }, "true"}, {[] { return intAtom(1); }, "false"}}},
        {"asString", [stringType](CodeBuilder& c) { c.op(OP_astype, {stringType}); },
         {{[this] { return str("s"); }, "s"}, {[] { return intAtom(1); }, "null"}}},
        {"isArray", [arrayName](CodeBuilder& c) { c.op(OP_getlex, {arrayName}).op(OP_istypelate); },
         {{[] { return intAtom(1); }, "false"}}},
        {"toBoolean", [](CodeBuilder& c) { c.op(OP_convert_b); },
         {{[this] { return str(""); }, "false"}, {[this] { return number(0.5); }, "true"}}},
        {"escapeAttribute", [](CodeBuilder& c) { c.op(OP_esc_xattr); },
         {{[this] { return str("a\"<b"); }, "a&quot;&lt;b"}}},
    };
    // All functions are defined in this loop and called in a second one, because a single load
    // serves them all.
    for (const auto& f : functions) {
        CodeBuilder code;
        code.op(OP_getlocal1);
        f.write(code);
        code.op(OP_returnvalue);
        function(f.name, {""}, "", code);
    }
    load();
    for (const auto& f : functions)
        for (const auto& [argument, expected] : f.cases)
            EXPECT_EQ(textOf(call(f.name, {argument()})), expected) << f.name;
}

// "k" in o, o instanceof Object, delete o.k
TEST_F(InterpreterScriptTest, InInstanceofAndDeleteOnAnObject)
{
    const uint32_t k = name("k");
    const uint32_t object = name("Object");
    CodeBuilder code;
    code.op(OP_pushstring, {abc.string("k")}).pushbyte(1).op(OP_newobject, {1}).op(OP_setlocal1);
    // in takes the name first and the object second; the result stays on the stack until the array
    // is built.
    code.op(OP_pushstring, {abc.string("k")}).op(OP_getlocal1).op(OP_in);
    code.op(OP_getlocal1).op(OP_getlex, {object}).op(OP_instanceof);
    code.op(OP_getlocal1).op(OP_deleteproperty, {k});
    code.op(OP_pushstring, {abc.string("k")}).op(OP_getlocal1).op(OP_in);
    // The four answers left on the stack become one array: k is present, o is an Object, the
    // delete succeeds, and k is then gone, which as text reads true,true,true,false.
    code.op(OP_newarray, {4}).op(OP_returnvalue);
    function("objectTests", {}, "", code);
    load();
    EXPECT_EQ(textOf(call("objectTests", {})), "true,true,true,false");
}

// The builtin classes of named packages are found by their package's name,
// from interpreted and from compiled code alike.
TEST_F(InterpreterScriptTest, BuiltinClassesOfPackagesAreFoundByTheirPackagesName)
{
    const struct {
        const char* function;
        const char* package;
        const char* className;
        uint32_t classId;
    } cases[] = {
        {"dictionary", "zephyl.utils", "Dictionary", builtin::classes::zephyl_utils_Dictionary},
        {"proxy", "zephyl.utils", "Proxy", builtin::classes::zephyl_utils_Proxy},
        // Defined by a script of its own, with the interfaces before it.
        {"byteArray", "zephyl.utils", "ByteArray", builtin::classes::zephyl_utils_ByteArray},
        {"ioError", "zephyl.errors", "IOError", builtin::classes::zephyl_errors_IOError},
        {"object", "", "Object", builtin::classes::Object},
    };
    for (const auto& c : cases) {
        CodeBuilder code;
        // The name is qualified by its package's namespace, and the empty package is the one
        // Object belongs to.
        code.op(OP_getlex, {abc.qname(abc.ns(abcasm::NamespaceKind::Package, c.package), c.className)});
        code.op(OP_returnvalue);
        function(c.function, {}, "", code);
    }
    // The same two classes are looked up from compiled code through a CompiledFrame, to compare
    // with the interpreted lookups.
    compiledFunction("compiledDictionary", {}, "", &compiledDictionaryClass);
    compiledFunction("compiledByteArray", {}, "", &compiledByteArrayClass);
    load();
    for (const auto& c : cases) {
        // Asked first so that a failed lookup reports its error text rather than just a wrong
        // value.
        EXPECT_EQ(callError(c.function, {}), "") << c.function;
        // The answer must be the builtin class object itself, not merely a class of the same name.
        EXPECT_EQ(call(c.function, {}), builtinClass(c.classId)->toAtom()) << c.function;
    }
    EXPECT_EQ(call("compiledDictionary", {}), builtinClass(builtin::classes::zephyl_utils_Dictionary)->toAtom());
    EXPECT_EQ(call("compiledByteArray", {}), builtinClass(builtin::classes::zephyl_utils_ByteArray)->toAtom());
}

} // namespace
} // namespace razuvez
