// The API families this platform does not offer, as content written for
// them meets them: HTML content, test automation and printing keep their
// script surface, answer their constants, hold the values their data
// classes are given and raise their documented errors.

#include <cmath>
#include <string>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Builds objects of the HTML, automation and printing classes on the toplevel and checks what
// script reads back from them. An instance comes from make, a written property is read again
// through setThenGet, and outcome turns a call into the text of its result or of its error, so one
// string comparison covers both. The message texts are set up around each test, because several
// expectations compare an error's whole message and not just its number.
class UnsupportedFamiliesApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the message texts are built from the core that the base
        // fixture holds.
        ApiCallFixture::SetUp();
        texts.emplace(core);
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the texts go while the core they were built from is still there.
        texts.reset();
        ApiCallFixture::TearDown();
    }

    // Constructs an instance as script's new would. An error raised by the constructor becomes a
    // test failure with its text, and the caller then gets the null atom instead of an object.
    Atom make(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Slot 0 is the receiver, here the class itself, and the arguments follow it. Eight slots
        // leave room for seven arguments; the longest call below passes six.
        Atom argv[8] = {classObject->toAtom()};
        int32_t argc = 0;
        // The increment comes first so that slot 0 keeps the class. Two arguments land in slots 1
        // and 2 and leave argc at 2, which does not count the receiver.
        for (Atom argument : arguments)
            argv[++argc] = argument;
        Atom made = razuvez::nullObjectAtom;
        // The result is assigned inside the body, so made keeps its null atom when construct
        // raises.
        const RaisedError error = raised([&] { made = classObject->construct(argc, argv); });
        EXPECT_FALSE(error.raised) << error.text;
        // Only a real object goes through hold; another atom has no object to unpack and is
        // returned as it is.
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    Atom classAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }
    Atom str(const char* value) { return core->internCString(value)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }

    // Tells three kinds of property apart by one text: a setter that stores gives the new value,
    // one that ignores the value gives the old one, and one that raises gives the error.
    std::string setThenGet(Atom object, const char* name, Atom value)
    {
        // The body returns undefined on purpose, so "undefined" means the setter finished and
        // other text is the error it raised.
        const std::string set = outcome([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
        // After an error the property is not read, so a test that wants the value left behind has
        // to get it itself.
        return set == "undefined" ? text(get(object, name)) : set;
    }

    // Optional because the core is handed over in SetUp, not when the fixture is constructed.
    std::optional<MessageTexts> texts;
};

// Each value written below differs from what the property reads at rest, so a setter that began to
// store would show at once.
TEST_F(UnsupportedFamiliesApiTest, AnHTMLLoaderKeepsNothingItIsGiven)
{
    const Atom loaderClass = classAtom(classes::zephyl_html_HTMLLoader);
    EXPECT_EQ(get(loaderClass, "isSupported"), razuvez::falseAtom);
    EXPECT_EQ(text(get(loaderClass, "swfCapability")), "3221");
    // The same number that the next test reads from HTMLPDFCapability as
    // ERROR_INSTALLED_READER_NOT_FOUND.
    EXPECT_EQ(text(get(loaderClass, "pdfCapability")), "3201");
    EXPECT_EQ(call(loaderClass, "createRootWindow", {}), razuvez::nullObjectAtom);
    const Atom loader = make(classes::zephyl_html_HTMLLoader);
    const struct Case {
        const char* property;
        Atom value;
        // The text after the write, which is also the property's resting value: null for texts and
        // objects, 0 for numbers, false for flags.
        const char* reads;
    } cases[] = {
        {"userAgent", str("agent"), "null"},
        {"width", number(100), "0"},
        {"height", number(50), "0"},
        {"scrollH", number(3), "0"},
        {"scrollV", number(3), "0"},
        {"idleTimeout", number(9), "0"},
        {"historyPosition", razuvez::intAtom(2), "0"},
        {"manageCookies", razuvez::trueAtom, "false"},
        {"useCache", razuvez::trueAtom, "false"},
        {"cacheResponse", razuvez::trueAtom, "false"},
        {"authenticate", razuvez::trueAtom, "false"},
        {"placeLoadStringContentInApplicationSandbox", razuvez::trueAtom, "false"},
        {"paintsDefaultBackground", razuvez::trueAtom, "false"},
        {"navigateInSystemBrowser", razuvez::trueAtom, "false"},
        {"textEncodingOverride", str("utf-8"), "null"},
        {"textEncodingFallback", str("utf-8"), "null"},
        {"htmlHost", make(classes::zephyl_html_HTMLHost), "null"},
    };
    // The trace names the property, since every failure in this loop would otherwise point at the
    // same line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(setThenGet(loader, c.property, c.value), c.reads);
    }
    for (const char* property : {"loaded", "hasFocusableContent"})
        EXPECT_EQ(get(loader, property), razuvez::falseAtom) << property;
    for (const char* property : {"location", "window", "runtimeApplicationDomain"})
        EXPECT_EQ(text(get(loader, property)), "null") << property;
    for (const char* property : {"contentWidth", "contentHeight", "historyLength"})
        EXPECT_EQ(text(get(loader, property)), "0") << property;
    // Atoms are compared here, not texts, so undefined from a method without a result stays
    // distinct from the null that getHistoryAt gives.
    EXPECT_EQ(call(loader, "loadString", {str("<p>x</p>")}), razuvez::undefinedAtom);
    EXPECT_EQ(call(loader, "getHistoryAt", {razuvez::intAtom(0)}), razuvez::nullObjectAtom);

    // The constructor's argument can be left out, as the table above does when it makes its host.
    const Atom host = make(classes::zephyl_html_HTMLHost, {razuvez::falseAtom});
    EXPECT_EQ(call(host, "createWindow", {make(classes::zephyl_html_HTMLWindowCreateOptions)}),
              razuvez::nullObjectAtom);
    EXPECT_EQ(get(host, "windowRect"), razuvez::nullObjectAtom);
    EXPECT_EQ(get(host, "htmlLoader"), razuvez::nullObjectAtom);
}

TEST_F(UnsupportedFamiliesApiTest, TheHTMLValueClassesHoldWhatTheyAreGiven)
{
    // The two addresses differ, so a constructor that swapped them would be caught.
    const Atom item = make(classes::zephyl_html_HTMLHistoryItem,
                           {str("http://a/"), str("http://o/"), razuvez::trueAtom, str("Title")});
    EXPECT_EQ(text(get(item, "url")), "http://a/");
    EXPECT_EQ(text(get(item, "originalUrl")), "http://o/");
    EXPECT_EQ(get(item, "isPost"), razuvez::trueAtom);
    EXPECT_EQ(text(get(item, "title")), "Title");

    const Atom options = make(classes::zephyl_html_HTMLWindowCreateOptions);
    // Unset geometry is NaN and not 0. NaN equals nothing, itself included, so it has to be tested
    // with isnan.
    for (const char* field : {"x", "y", "width", "height"})
        EXPECT_TRUE(std::isnan(core->convertToNumber(get(options, field)))) << field;
    for (const char* field : {"menuBarVisible", "statusBarVisible", "toolBarVisible", "locationBarVisible",
                              "resizable", "fullscreen"})
        EXPECT_EQ(get(options, field), razuvez::falseAtom) << field;
    // Unlike the six flags above, this one starts out true.
    EXPECT_EQ(get(options, "scrollBarsVisible"), razuvez::trueAtom);

    // The constants are read from the class object, without an instance. Comparing texts lets
    // numeric constants such as 3201 share a table with the string ones.
    const struct Constant {
        uint32_t classId;
        const char* name;
        const char* value;
    } constants[] = {
        {classes::zephyl_html_HTMLPDFCapability, "STATUS_OK", "0"},
        {classes::zephyl_html_HTMLPDFCapability, "ERROR_INSTALLED_READER_NOT_FOUND", "3201"},
        {classes::zephyl_html_HTMLPDFCapability, "ERROR_CANNOT_LOAD_READER", "3204"},
        {classes::zephyl_html_HTMLSWFCapability, "ERROR_INSTALLED_PLAYER_TOO_OLD", "3222"},
        {classes::zephyl_automation_MouseAutomationAction, "MIDDLE_MOUSE_DOWN", "middleMouseDown"},
        {classes::zephyl_automation_MouseAutomationAction, "RIGHT_MOUSE_UP", "rightMouseUp"},
        {classes::zephyl_automation_KeyboardAutomationAction, "KEY_UP", "keyUp"},
        {classes::zephyl_automation_StageCaptureEvent, "CAPTURE", "capture"},
        {classes::zephyl_automation_StageCapture, "CURRENT", "current"},
        {classes::zephyl_automation_StageCapture, "NEXT", "next"},
        {classes::zephyl_automation_StageCapture, "MULTIPLE", "multiple"},
        {classes::zephyl_automation_StageCapture, "RASTER", "raster"},
        {classes::zephyl_automation_StageCapture, "STAGE", "stage"},
        {classes::zephyl_automation_StageCapture, "SCREEN", "screen"},
        {classes::zephyl_printing_PaperSize, "ENV_MONARCH", "env_monarch"},
        {classes::zephyl_printing_PaperSize, "CHOUKEI4GOU", "choukei4gou"},
        {classes::zephyl_printing_PrintMethod, "BITMAP", "bitmap"},
        {classes::zephyl_printing_PrintJobOrientation, "LANDSCAPE", "landscape"},
    };
    for (const Constant& c : constants)
        EXPECT_EQ(text(get(classAtom(c.classId), c.name)), c.value) << c.name;
}

TEST_F(UnsupportedFamiliesApiTest, AutomationActionsHoldTheirValuesAndCapturesHappenNever)
{
    // The type is not checked against the constants of the class: free text is stored as given.
    const Atom mouse = make(classes::zephyl_automation_MouseAutomationAction, {str("any text")});
    EXPECT_EQ(text(get(mouse, "type")), "any text");
    for (const char* field : {"stageX", "stageY", "delta"})
        EXPECT_EQ(text(get(mouse, field)), "0") << field;
    // The arguments after the type are stageX, stageY and delta, so 2.5 must come back from stageY
    // and -3 from delta.
    const Atom placed = make(classes::zephyl_automation_MouseAutomationAction,
                             {str("mouseWheel"), number(1.5), number(2.5), razuvez::intAtom(-3)});
    EXPECT_EQ(text(get(placed, "stageY")), "2.5");
    EXPECT_EQ(text(get(placed, "delta")), "-3");
    EXPECT_EQ(setThenGet(placed, "stageX", number(7)), "7");
    const Atom key = make(classes::zephyl_automation_KeyboardAutomationAction, {str("keyDown"), razuvez::intAtom(65)});
    EXPECT_EQ(text(get(key, "keyCode")), "65");
    EXPECT_EQ(text(get(make(classes::zephyl_automation_AutomationAction), "type")), "");

    const Atom capture = make(classes::zephyl_automation_StageCapture);
    // The setters of a capture finish without raising yet keep nothing, in contrast to the action
    // above, whose stageX kept the 7.
    EXPECT_EQ(setThenGet(capture, "fileNameBase", str("shot")), "null");
    EXPECT_EQ(setThenGet(capture, "captureSource", str("stage")), "null");
    EXPECT_EQ(setThenGet(capture, "capturePTS", number(4)), "0");
    EXPECT_EQ(get(capture, "clipRect"), razuvez::nullObjectAtom);
    EXPECT_EQ(call(capture, "captureBitmapData", {}), razuvez::nullObjectAtom);
    EXPECT_EQ(call(capture, "capture", {str("current")}), razuvez::undefinedAtom);
    const Atom generator = make(classes::zephyl_automation_ActionGenerator);
    // Run through outcome so that an error would appear as text in the failure.
    EXPECT_EQ(outcome([&] { return call(generator, "generateAction", {mouse}); }), "undefined");
}

// The Part keeps a clone's pts at 0 whatever the original's.
TEST_F(UnsupportedFamiliesApiTest, AStageCaptureEventsCloneKeepsUrlAndChecksumButNotPts)
{
    // Arguments in order: type, bubbles, cancelable, url, checksum, pts.
    const Atom event = make(classes::zephyl_automation_StageCaptureEvent,
                            {str("capture"), razuvez::falseAtom, razuvez::falseAtom, str("file:///a.png"),
                             razuvez::intAtom(77), number(12.5)});
    // Shows that the constructor does store pts, so the 0 read further down comes from cloning.
    EXPECT_EQ(text(get(event, "pts")), "12.5");
    const Atom clone = call(event, "clone", {});
    EXPECT_EQ(text(get(clone, "url")), "file:///a.png");
    EXPECT_EQ(text(get(clone, "checksum")), "77");
    EXPECT_EQ(text(get(clone, "pts")), "0");
    // The event is never dispatched here and still reads phase 2. pts is not among the printed
    // fields.
    EXPECT_EQ(text(call(event, "toString", {})),
              "[StageCaptureEvent type=\"capture\" bubbles=false cancelable=false eventPhase=2 url=\"file:///a.png\" "
              "checksum=77]");
}

TEST_F(UnsupportedFamiliesApiTest, APrintJobRefusesToPrintAndKeepsOnlyItsThreeTexts)
{
    const Atom jobClass = classAtom(classes::zephyl_printing_PrintJob);
    for (const char* property : {"isSupported", "active", "supportsPageSetupDialog"})
        EXPECT_EQ(get(jobClass, property), razuvez::falseAtom) << property;
    EXPECT_EQ(get(jobClass, "printers"), razuvez::nullObjectAtom);
    const Atom job = make(classes::zephyl_printing_PrintJob);
    EXPECT_EQ(text(get(job, "printer")), "null");
    EXPECT_EQ(setThenGet(job, "jobName", str("report")), "report");
    // Any text is taken for the orientation, unlike printMethod in the next test, which raises for
    // an unknown one.
    EXPECT_EQ(setThenGet(job, "orientation", str("sideways")), "sideways");
    // A result of 0 means that the setter ran without an error and the 3 was dropped.
    EXPECT_EQ(setThenGet(job, "copies", razuvez::intAtom(3)), "0");
    for (const char* property : {"firstPage", "lastPage", "pageWidth", "pageHeight", "paperWidth", "paperHeight",
                                 "maxPixelsPerInch"})
        EXPECT_EQ(text(get(job, property)), "0") << property;
    EXPECT_EQ(get(job, "isColor"), razuvez::falseAtom);
    EXPECT_EQ(get(job, "paperArea"), razuvez::nullObjectAtom);

    // The table is filled by plain braces, which keep the arrays behind the argument lists alive
    // as long as the table. A constructor taking the lists would not do that.
    const struct Case {
        const char* method;
        std::initializer_list<Atom> arguments;
        const char* error;
    } cases[] = {
        {"start", {}, "Error: Error #2055: The print job could not be started."},
        {"start2", {}, "Error: Error #2055: The print job could not be started."},
        {"send", {}, "Error: Error #2056: The print job could not be sent to the printer."},
        {"addPage", {razuvez::nullObjectAtom}, "Error: Error #2057: The page could not be added to the print job."},
        {"showPageSetupDialog", {},
         "Error: Error #2037: Functions called in incorrect sequence, or earlier call was unsuccessful."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { return call(job, c.method, c.arguments); }), c.error) << c.method;
    // Ending a job that never started raises nothing, although the other calls above do.
    EXPECT_EQ(call(job, "terminate", {}), razuvez::undefinedAtom);
}

TEST_F(UnsupportedFamiliesApiTest, APrintMethodOutsideTheThreeIsRefusedButKept)
{
    const Atom options = make(classes::zephyl_printing_PrintJobOptions, {razuvez::trueAtom});
    EXPECT_EQ(get(options, "printAsBitmap"), razuvez::trueAtom);
    EXPECT_TRUE(std::isnan(core->convertToNumber(get(options, "pixelsPerInch"))));
    EXPECT_EQ(text(get(options, "printMethod")), "null");
    for (const char* accepted : {"auto", "vector", "bitmap"})
        EXPECT_EQ(setThenGet(options, "printMethod", str(accepted)), accepted);
    const char* refused = "ArgumentError: Error #2008: Parameter printMethod must be one of the accepted values.";
    // The setter stores the text before it raises. setThenGet stops at the error, so the line
    // after this one reads the kept value itself.
    EXPECT_EQ(setThenGet(options, "printMethod", str("laser")), refused);
    EXPECT_EQ(text(get(options, "printMethod")), "laser");
    // Null is refused when assigned, even though a fresh options object reads null.
    EXPECT_EQ(setThenGet(options, "printMethod", razuvez::nullObjectAtom), refused);
    const Atom ui = make(classes::zephyl_printing_PrintUIOptions);
    EXPECT_EQ(text(get(ui, "minPage")), "0");
    EXPECT_EQ(get(ui, "disablePageRange"), razuvez::falseAtom);
}

} // namespace
} // namespace coreplayer::api
