#pragma once

// What binding a movie's scripts asks of the movie before the movie object
// reaches the core: its URL and versions, its characters by id, the
// character of its root timeline, the sandbox its security context puts it
// in and the script slots of that context's exact domain. The movie
// implements it; tests use doubles.

#include <cstdint>

namespace razuvez {
class DomainEnv;
}

namespace coreplayer {

class DisplayList;
class PlayerMovie;
class ScriptDomainSlots;
struct SCharacter;

class ScriptMovie {
public:
    virtual ~ScriptMovie() = default;
    // What the movie's code contexts name as their movie.
    virtual PlayerMovie* playerMovie() = 0;
    // Null when the movie has none.
    virtual const char* url() const = 0;
    // The API version index its code sees names of.
    virtual int32_t apiVersion() const = 0;
    virtual int32_t swfVersion() const = 0;
    // The movie its player started with.
    virtual bool isRootMovie() const = 0;
    // Null for an id that names no character; no character has id 0.
    virtual SCharacter* findCharacter(uint16_t id) = 0;
    // The record of the movie's root timeline, which its document class binds.
    virtual SCharacter* rootCharacter() = 0;
    // The sprite the display objects its code makes without a character
    // show, made on first use; null when its id holds another kind.
    virtual SCharacter* scriptSpriteCharacter() = 0;
    // The shape of no edges the shapes its code makes show, made on first
    // use; null when its id holds another kind.
    virtual SCharacter* scriptShapeCharacter() = 0;
    // The edit text of no record data the text fields its code makes show,
    // made on first use; null when its id holds another kind.
    virtual SCharacter* scriptTextCharacter() { return nullptr; }
    // The text object of no data every text line its code makes shows,
    // made on first use; null when its id holds another kind.
    virtual SCharacter* scriptTextLineCharacter() { return nullptr; }
    // The button of no records the buttons its code makes without a symbol
    // show, made on first use; null when its id holds another kind.
    virtual SCharacter* scriptButtonCharacter() { return nullptr; }
    // The video of no frames the videos its code makes show, width x height
    // pixels: up to SWF 9 one record shared by all, made by the first;
    // from SWF 10 a record of each video's own, kept under the removed id.
    // Null when the movie cannot make one.
    virtual SCharacter* scriptVideoCharacter(int32_t width, int32_t height) { return nullptr; }
    // A new bitmap display record of the movie for one display object,
    // which owns it; null when the movie cannot make one.
    virtual SCharacter* newScriptBitmapRecord() = 0;
    // The sandbox type name of its security domain's record ("remote",
    // "application", "runtime" ...); "remote" when it has no security context.
    virtual const char* sandboxType() const = 0;
    // Its security domain's record is the default record of the native
    // application's security context.
    virtual bool inApplicationDefaultRecord() const = 0;
    // The script slots of its security context's exact-domain record; null
    // while the movie has no security context.
    virtual ScriptDomainSlots* scriptDomain() = 0;
    // The domain environment whoever loaded the movie chose for its code;
    // null to load it into its security domain's.
    virtual razuvez::DomainEnv* chosenDomainEnv() { return nullptr; }
    // The display list it shows on; null before it has one.
    virtual DisplayList* displayList() = 0;
};

} // namespace coreplayer
