/*
 * Passes path and style calls on to a command stream while one exists and drops them otherwise.
 * The stream pointer is itself the recording state: begin fills it and take empties it. setWide
 * goes straight to the builder, recording or not.
 */
#include "player/gpu/tess/GpuMorphRecorder.h"

#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

void GpuMorphRecorder::setWide(bool wide)
{
    m_builder.setWide(wide);
}

void GpuMorphRecorder::begin(uint32_t fillCount, uint32_t lineCount)
{
    m_commands = std::make_unique<GpuMorphCommands>(fillCount, lineCount);
}

std::unique_ptr<GpuMorphCommands> GpuMorphRecorder::take()
{
    if (m_commands)
        m_commands->shrink();
    // Moving the pointer out leaves it null, which ends the recording: a second take returns null
    // and later commands are ignored until begin.
    return std::move(m_commands);
}

void GpuMorphRecorder::setFill0(uint32_t index)
{
    if (m_commands)
        m_commands->addStyle(GpuMorphCommands::kFill0, index);
}

void GpuMorphRecorder::setFill1(uint32_t index)
{
    if (m_commands)
        m_commands->addStyle(GpuMorphCommands::kFill1, index);
}

void GpuMorphRecorder::setLine(uint32_t index)
{
    if (m_commands)
        m_commands->addStyle(GpuMorphCommands::kLine, index);
}

void GpuMorphRecorder::moveTo(GpuMorphPoint start, GpuMorphPoint end)
{
    if (m_commands)
        m_commands->addMove(start, end);
}

void GpuMorphRecorder::lineTo(GpuMorphPoint start, GpuMorphPoint end)
{
    if (m_commands)
        m_commands->addLine(start, end);
}

void GpuMorphRecorder::curveTo(const GpuMorphEdge& start, const GpuMorphEdge& end)
{
    if (m_commands)
        m_commands->addCurve(start, end);
}

} // namespace coreplayer
