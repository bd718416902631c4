/*
 * Handles the player's own classes within AMF3. Each method returns true once it has dealt with
 * the value, and false, with nothing written or read, to leave it to the VM.
 */
#include "player/core/vm/PlayerAmf3CustomTypes.h"

#include "player/core/vm/PinnedApiClasses.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/bytes/Amf3Marker.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

bool PlayerAmf3CustomTypes::writeCustom(razuvez::Amf3Writer& writer, razuvez::VmObject* object)
{
    if (m_toplevel->isApiInstance(object, pinnedApi::zephyl_display_MovieClip)) {
        writer.writeMarker(razuvez::Amf3Marker::kUndefined);
        return true;
    }
    if (!m_toplevel->isApiInstance(object, pinnedApi::zephyl_xml_XMLDocument))
        return false;
    writer.writeMarker(razuvez::Amf3Marker::kXmlDocument);
    // The marker precedes a reference and a full text alike; the text follows only when no
    // reference was written.
    if (!writer.writeObjectReference(object))
        writer.writeTextBody(m_toplevel->core()->convertToString(object->toAtom()));
    return true;
}

bool PlayerAmf3CustomTypes::readCustom(razuvez::Amf3ReadSession& reader, uint8_t marker, razuvez::Atom& value)
{
    // Without the API classes the VM reads the text as XML.
    if (marker != razuvez::Amf3Marker::kXmlDocument || !m_toplevel->apiClasses())
        return false;
    const uint32_t header = reader.readU29();
    value = reader.objectReference(header);
    // A zero atom means the header is no reference. Its upper bits are then the text's length in
    // bytes: a header of 11 gives 5.
    if (!value) {
        value = m_toplevel->newXmlDocument(reader.readUtf8(header >> 1));
        reader.session().addReadObject(value);
    }
    return true;
}

} // namespace coreplayer
