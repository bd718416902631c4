#pragma once

// An older-engine XML document: a node without a name that also holds the
// document's properties and parses text into its tree. Parsed nodes keep
// their names and values as ranges of the source text; elements with an
// "id" attribute are registered on the document's object, and "status"
// reports the parse's outcome (0, or a negative code of the scanner or of
// the tree's end tags).

#include <cstdint>
#include <string>

#include "player/core/legacy/xml/XMLNodeRecord.h"

namespace coreplayer {

class XMLDocumentRecord : public XMLNodeRecord {
public:
    enum Status : int32_t {
        kParsed = 0,
        kOutOfMemory = -7,
        kMissingEndTag = -9,
        kUnmatchedEndTag = -10,
    };
    enum IgnoreWhiteMode : int32_t { kIgnoreWhite = 0, kKeepWhite = 1, kInheritWhite = 2 };
    // Elements open at once in a parse; one more stops it with kOutOfMemory,
    // so that downloaded text cannot build unbounded trees.
    static constexpr int32_t kMaxOpenElements = 1024;

    // Parsed at once when text is not empty.
    static XMLDocumentRecord* create(CorePlayer& player, StringRep16* text, ScriptObject* owner);
    bool isDocument() const override { return true; }
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Replaces the document's content by the tree of text.
    void parse(StringRep16* text);
    int32_t status() const { return m_status; }
    void setStatus(int32_t status) { m_status = status; }
    bool ignoreWhite();
    void setIgnoreWhite(bool on) { m_ignoreWhiteMode = on ? kIgnoreWhite : kKeepWhite; }
    StringRep16* contentType();
    void setContentType(StringRep16* type);
    StringRep16* xmlDecl() const { return m_xmlDecl; }
    void setXmlDecl(StringRep16* text);
    StringRep16* docTypeDecl() const { return m_docTypeDecl; }
    void setDocTypeDecl(StringRep16* text);
    // -1 until set, else 0 or 1.
    int32_t loaded() const { return m_loaded; }
    void setLoaded(bool on) { m_loaded = on ? 1 : 0; }
    // The declarations, unescaped, before the tree.
    void writeDocument(std::u16string& out);

private:
    explicit XMLDocumentRecord(CorePlayer& player);

    void reset(StringRep16* text);
    ScriptAtom prototypeVariable(const char* name);
    void registerId(XMLNodeRecord* element);
    XMLNodeRecord* addNode(XMLNodeRecord* parent, uint8_t type, uint32_t offset, uint32_t length, StringRep16* text);

    int32_t m_ignoreWhiteMode = kInheritWhite;
    bool m_contentTypeInherited = true;
    StringRep16* m_contentType = nullptr;
    StringRep16* m_xmlDecl = nullptr;
    StringRep16* m_docTypeDecl = nullptr;
    int32_t m_loaded = -1;
    int32_t m_status = kParsed;
};

} // namespace coreplayer
