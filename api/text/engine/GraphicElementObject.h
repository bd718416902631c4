#pragma once

// The native part of a script GraphicElement: a display object that takes
// one character of the text, shown as the only child of a holder sprite
// made with the element.

#include "api/text/engine/ContentElementObject.h"

namespace coreplayer::api {

class GraphicElementObject final : public ContentElementObject {
public:
    GraphicElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GraphicElementObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::VmObject* holder() const { return m_holder; }
    // Once, by the constructor.
    void makeHolder(razuvez::MethodEnv* env);

    // ---- Natives -------------------------------------------------------------------

    static razuvez::VmObject* getGraphic(GraphicElementObject* self, razuvez::MethodEnv* env);
    static void setGraphic(GraphicElementObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static double getElementHeight(GraphicElementObject* self, razuvez::MethodEnv* env);
    static void setElementHeight(GraphicElementObject* self, double value, razuvez::MethodEnv* env);
    static double getElementWidth(GraphicElementObject* self, razuvez::MethodEnv* env);
    static void setElementWidth(GraphicElementObject* self, double value, razuvez::MethodEnv* env);

private:
    razuvez::VmObject* m_graphic = nullptr;
    razuvez::VmObject* m_holder = nullptr;
    double m_elementHeight = 15;
    double m_elementWidth = 15;
};

} // namespace coreplayer::api
