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
    razuvez::VmObject* graphic() const { return m_graphic; }
    double elementWidth() const { return m_elementWidth; }
    double elementHeight() const { return m_elementHeight; }
    // Once, by the constructor.
    void makeHolder(razuvez::MethodEnv* env);
    // The holder where a line shows the graphic: x and y in 1/2048 pixel,
    // turned by the line's and the element's quarter turns together.
    void place(int32_t x, int32_t y, int32_t lineRotation, double alpha);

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
