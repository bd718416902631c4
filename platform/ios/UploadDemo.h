#pragma once

// The compiled code of the upload demo movie (tools/swf/demo/upload.swfd),
// whose DoABC stub names this block: its document class UploadDemo, a
// Sprite that browses for a file once made and, once one is chosen,
// uploads it to "http://127.0.0.1:PORT/upload" (PORT: the test-automation
// configuration's text) as the form's "Filedata" part. The server's answer
// is traced as "uploadCompleteData " and the answer's text; a cancel, an
// "ioError" or a "securityError" is traced as "failed " and the event's
// type. Either way the movie then ends the application.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindUploadDemo();

} // namespace vyr
