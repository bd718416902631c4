#pragma once

// The part of the object protocol that XML and XMLList objects share: every
// name arriving by atom or by multiname is first made an XML name, then the
// object's own property operation takes it.

#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace razuvez {

template <typename Self>
class XmlNameProtocol : public VmObject {
public:
    using VmObject::VmObject;

    Atom getDescendants(const Multiname* name) override { return self()->descendants(fromMultiname(name))->toAtom(); }
    Atom getByAtom(Atom name) override { return self()->getProperty(fromAtom(name)); }
    void setByAtom(Atom name, Atom value) override { self()->putProperty(fromAtom(name), value); }
    bool deleteByAtom(Atom name) override { return self()->deleteProperty(fromAtom(name)); }
    bool hasByAtom(Atom name) override { return self()->hasProperty(fromAtom(name)); }
    Atom getByName(const Multiname* name) override { return self()->getProperty(fromMultiname(name)); }
    void setByName(const Multiname* name, Atom value) override { self()->putProperty(fromMultiname(name), value); }
    bool deleteByName(const Multiname* name) override { return self()->deleteProperty(fromMultiname(name)); }
    bool hasByName(const Multiname* name) override { return self()->hasProperty(fromMultiname(name)); }

private:
    Self* self() { return static_cast<Self*>(this); }

    Multiname fromAtom(Atom name)
    {
        Multiname xmlName;
        toplevel()->toXmlName(name, xmlName);
        return xmlName;
    }

    Multiname fromMultiname(const Multiname* name)
    {
        Multiname xmlName;
        toplevel()->toXmlMultiname(*name, xmlName);
        return xmlName;
    }
};

} // namespace razuvez
