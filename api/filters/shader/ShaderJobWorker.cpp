/*
 * Computes one worker's share of every queued job. The manager wakes a worker, whose thread sleeps
 * on the manager's condition, then walks the queue, runs the shader program over its band of each
 * job and sets its done bit. The busy and work flags change under the manager's lock; the pixels
 * are computed without it when the worker's thread runs.
 */
#include "api/filters/shader/ShaderJobWorker.h"

#include <array>
#include <memory>
#include <mutex>

#include "api/filters/shader/ShaderJobManager.h"
#include "api/filters/shader/ShaderJobObject.h"
#include "player/render/raster/shader/ShaderInterpreter.h"
#include "player/render/raster/shader/ShaderRunContext.h"

namespace coreplayer::api {

ShaderJobWorker::ShaderJobWorker(ShaderJobManager& manager, int32_t index) : m_manager(manager), m_index(index) {}

// Called with the manager's lock held. A busy worker needs no signal, because it scans the queue
// again before it goes idle.
void ShaderJobWorker::wake()
{
    if (m_busy)
        return;
    m_busy = true;
    // The thread is started on first need. If it cannot start, the caller does the work itself,
    // still under the lock, which nextJobFor then takes a second time; this is why the lock is
    // recursive.
    if (!m_thread.isRunning() && !m_thread.start(&ShaderJobWorker::run, this, 0, kThreadName, nullptr)) {
        workThroughQueue();
        return;
    }
    // A flag rather than a bare signal, so a new thread that has not reached its wait yet still
    // finds the work.
    m_workSet = true;
}

// Sets the flag only; the manager must signal the condition afterwards to rouse a sleeping worker.
void ShaderJobWorker::stop() { m_stop.store(true, std::memory_order_release); }

void ShaderJobWorker::run(host::TSafeThread& thread, void* self)
{
    auto& worker = *static_cast<ShaderJobWorker*>(self);
    ShaderJobManager& manager = worker.m_manager;
    while (!thread.isStopRequested() && !worker.m_stop.load(std::memory_order_acquire)) {
        thread.checkSuspend();
        {
            std::unique_lock<std::recursive_mutex> lock(manager.m_lock);
            manager.m_changed.wait(lock, [&] { return worker.m_workSet || worker.m_stop.load(); });
            worker.m_workSet = false;
            if (worker.m_stop.load()) {
                // A stopping worker must not stay marked busy, or waitIdle would never return.
                worker.m_busy = false;
                manager.m_changed.notify_all();
                return;
            }
        }
        worker.workThroughQueue();
    }
}

void ShaderJobWorker::workThroughQueue()
{
    while (ShaderJobObject* job = m_manager.nextJobFor(*this)) {
        computeBand(*job);
        // Set even when the band was empty or could not be run, since the job completes only with
        // every bit set. Its release order, paired with the manager's acquire, makes the written
        // pixels visible before the bit.
        job->doneMask().fetch_or(1u << m_index, std::memory_order_acq_rel);
    }
}

void ShaderJobWorker::computeBand(ShaderJobObject& job) const
{
    const ShaderJobManager::Band band = ShaderJobManager::band(m_index, job.jobHeight(), m_manager.workerCount());
    const int32_t rows = band.end - band.begin;
    // Happens with fewer rows than workers: 2 rows over 4 workers give 0-0, 0-1, 1-1 and 1-2.
    if (rows < 1)
        return;
    // Each band gets a context of its own, so the workers do not share interpreter state.
    std::unique_ptr<ShaderRunContext> context = ShaderRunContext::create(job.build().program, false);
    if (!context)
        return;
    ShaderInterpreter& interpreter = context->interpreter();
    const bool bytes = job.writesBytes();
    const uint32_t channels = bytes ? 4 : uint32_t(job.build().outputChannels);
    const int32_t pixelBytes = int32_t(bytes ? 4 : channels * 4);
    const uint32_t stride = uint32_t(job.rowStride());
    ShaderInputDescriptor& output = interpreter.descriptor(0);
    output.info = ShaderInputDescriptor::infoOf(bytes ? ShaderInputDescriptor::kBytes : ShaderInputDescriptor::kFloats,
                                                channels, stride);
    output.height = uint16_t(rows);
    // One column on moves x by 1 and y by 0; one row on moves y by 1 and x by 0.
    interpreter.setSlotValue(0, ShaderInterpreter::kDx, 1);
    interpreter.setSlotValue(0, ShaderInterpreter::kDy, 0);
    interpreter.setSlotValue(0, ShaderInterpreter::kRowDx, 0);
    interpreter.setSlotValue(0, ShaderInterpreter::kRowDy, 1);
    // Both pointers lead into the job, which the queue's hold keeps alive until all bands are
    // done.
    interpreter.setCancelFlag(&job.cancelled());
    interpreter.setRowsDone(&job.rowsDone());
    const int32_t width = job.jobWidth();
    // The lanes at the centres of four pixels from the column on, the
    // output at the column's first pixel of the band.
    auto placeAt = [&](int32_t column) {
        std::array<float, 4> x, y;
        for (int32_t lane = 0; lane < 4; ++lane) {
            x[size_t(lane)] = float(column + lane) + 0.5f;
            y[size_t(lane)] = float(band.begin) + 0.5f;
        }
        interpreter.setSlotLanes(0, ShaderInterpreter::kX, x);
        interpreter.setSlotLanes(0, ShaderInterpreter::kRowX, x);
        interpreter.setSlotLanes(0, ShaderInterpreter::kY, y);
        interpreter.setSlotLanes(0, ShaderInterpreter::kRowY, y);
        // With band row 2, column 4, stride 64 and 12 bytes a pixel, this is byte 2 x 64 + 4 x 12
        // = 176; the lanes then stand at x 4.5 to 7.5 and y 2.5.
        output.data = job.output() + ptrdiff_t(band.begin) * stride + ptrdiff_t(column) * pixelBytes;
        output.width = uint16_t(width - column);
    };
    // A width of 7 splits into 4 columns run four lanes at a time and a rest of 3.
    const int32_t whole = width & ~3;
    if (whole) {
        placeAt(0);
        runShaderProgram(interpreter, whole, rows, 4);
        // Rows are counted once, by the pass that begins them.
        interpreter.setRowsDone(nullptr);
    }
    // Runs the last one to three columns with just that many lanes. In a job narrower than 4 this
    // is the only pass, and the row counter is still set for it.
    if (const int32_t rest = width & 3) {
        placeAt(whole);
        runShaderProgram(interpreter, rest, rows, rest);
    }
}

} // namespace coreplayer::api
