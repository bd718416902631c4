// The script halves of the database, sample data, shader, media and video
// events: their classes, type constants, constructors, copies and text
// forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kSqlTypes[] = {{"ANALYZE"},   {"ATTACH"},  {"BEGIN"},    {"CANCEL"},   {"COMPACT"},
                                      {"CLOSE"},     {"COMMIT"},  {"DEANALYZE"}, {"DETACH"},  {"OPEN"},
                                      {"REENCRYPT"}, {"ROLLBACK"}, {"RESULT"},  {"RELEASE_SAVEPOINT"},
                                      {"ROLLBACK_TO_SAVEPOINT"}, {"SCHEMA"}, {"SET_SAVEPOINT"}};
// Printed as an Event.
constexpr EventShape kSql{classes::zephyl_events_SQLEvent, "SQLEvent", kSqlTypes, 0, 0};

constexpr TypeConstant kSqlUpdateTypes[] = {{"UPDATE"}, {"INSERT"}, {"DELETE"}};
// Printed as an Event.
constexpr EventShape kSqlUpdate{classes::zephyl_events_SQLUpdateEvent, "SQLUpdateEvent", kSqlUpdateTypes, 2, 0, {},
                                kTwoSlots};

constexpr TypeConstant kSampleDataTypes[] = {{"SAMPLE_DATA"}};
constexpr const char* kSampleDataPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "position", "data"};
constexpr EventShape kSampleData{classes::zephyl_events_SampleDataEvent, "SampleDataEvent", kSampleDataTypes, 2, 0, {},
                                 kTwoSlots, kSampleDataPrinted};

constexpr TypeConstant kShaderTypes[] = {{"COMPLETE"}};
constexpr const char* kShaderPrinted[] = {"type",       "bubbles",    "cancelable", "eventPhase",
                                          "bitmapData", "byteArray", "vector"};
constexpr EventShape kShader{classes::zephyl_events_ShaderEvent, "ShaderEvent", kShaderTypes, 3, 0, {}, kThreeSlots,
                             kShaderPrinted};

constexpr TypeConstant kMediaTypes[] = {{"COMPLETE"}, {"SELECT"}};
constexpr const char* kMediaPrinted[] = {"type", "bubbles", "cancelable", "data"};
constexpr EventShape kMedia{classes::zephyl_events_MediaEvent, "MediaEvent", kMediaTypes, 1, 0, {}, kOneSlot,
                            kMediaPrinted};

constexpr TypeConstant kAudioOutputTypes[] = {{"AUDIO_OUTPUT_CHANGE"}};
// This class and the four video classes copy and print as an Event.
constexpr EventShape kAudioOutput{classes::zephyl_events_AudioOutputChangeEvent, "AudioOutputChangeEvent",
                                  kAudioOutputTypes, 1, 0};

constexpr TypeConstant kVideoTypes[] = {{"RENDER_STATE"},
                                        {"RENDER_STATUS_UNAVAILABLE", "unavailable"},
                                        {"RENDER_STATUS_SOFTWARE", "software"},
                                        {"RENDER_STATUS_ACCELERATED", "accelerated"}};
// Slots: m_status, m_colorSpace, codecInfo.
constexpr EventShape kStageVideo{classes::zephyl_events_StageVideoEvent, "StageVideoEvent", kVideoTypes, 3, 0};

constexpr TypeConstant kAvailabilityTypes[] = {{"STAGE_VIDEO_AVAILABILITY"}};
// Slots: m_availability, reason, driver.
constexpr EventShape kAvailability{classes::zephyl_events_StageVideoAvailabilityEvent, "StageVideoAvailabilityEvent",
                                   kAvailabilityTypes, 3, 0};

// Slots: m_status, codecInfo.
constexpr EventShape kVideo{classes::zephyl_events_VideoEvent, "VideoEvent", kVideoTypes, 2, 0};

constexpr TypeConstant kVideoTextureTypes[] = {{"RENDER_STATE"}};
constexpr EventShape kVideoTexture{classes::zephyl_events_VideoTextureEvent, "VideoTextureEvent", kVideoTextureTypes,
                                   3, 0};

const ApiBindings kMediaEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_SQLEvent>>(methods::SQLEvent_as_init),
        compiled<&shapedClassInit<kSql>>(methods::zephyl_events_SQLEvent_cinit),
        compiled<&shapedInstanceInit<kSql>>(methods::zephyl_events_SQLEvent_iinit),
        compiled<&shapedClone<kSql>>(methods::zephyl_events_SQLEvent_clone),

        compiled<&classesScriptInit<classes::zephyl_events_SQLUpdateEvent>>(methods::SQLUpdateEvent_as_init),
        compiled<&shapedClassInit<kSqlUpdate>>(methods::zephyl_events_SQLUpdateEvent_cinit),
        compiled<&shapedInstanceInit<kSqlUpdate, String*, double>>(methods::zephyl_events_SQLUpdateEvent_iinit),
        compiled<&shapedField<kSqlUpdate, 0, String*>>(methods::zephyl_events_SQLUpdateEvent_table_get),
        compiled<&shapedField<kSqlUpdate, 1, double>>(methods::zephyl_events_SQLUpdateEvent_rowID_get),
        compiled<&shapedClone<kSqlUpdate>>(methods::zephyl_events_SQLUpdateEvent_clone),

        compiled<&classesScriptInit<classes::zephyl_events_SampleDataEvent>>(methods::SampleDataEvent_as_init),
        compiled<&shapedClassInit<kSampleData>>(methods::zephyl_events_SampleDataEvent_cinit),
        compiled<&shapedInstanceInit<kSampleData, double, VmObject*>>(methods::zephyl_events_SampleDataEvent_iinit),
        compiled<&shapedField<kSampleData, 0, double>>(methods::zephyl_events_SampleDataEvent_position_get),
        compiled<&shapedSetField<kSampleData, 0, double>>(methods::zephyl_events_SampleDataEvent_position_set),
        compiled<&shapedField<kSampleData, 1, VmObject*>>(methods::zephyl_events_SampleDataEvent_data_get),
        compiled<&shapedSetField<kSampleData, 1, VmObject*>>(methods::zephyl_events_SampleDataEvent_data_set),
        compiled<&shapedClone<kSampleData>>(methods::zephyl_events_SampleDataEvent_clone),
        compiled<&shapedToString<kSampleData>>(methods::zephyl_events_SampleDataEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_ShaderEvent>>(methods::ShaderEvent_as_init),
        compiled<&shapedClassInit<kShader>>(methods::zephyl_events_ShaderEvent_cinit),
        compiled<&shapedInstanceInit<kShader, Atom, VmObject*, VmObject*>>(methods::zephyl_events_ShaderEvent_iinit),
        compiled<&shapedField<kShader, 0, Atom>>(methods::zephyl_events_ShaderEvent_bitmapData_get),
        compiled<&shapedSetField<kShader, 0, Atom>>(methods::zephyl_events_ShaderEvent_bitmapData_set),
        compiled<&shapedField<kShader, 1, VmObject*>>(methods::zephyl_events_ShaderEvent_byteArray_get),
        compiled<&shapedSetField<kShader, 1, VmObject*>>(methods::zephyl_events_ShaderEvent_byteArray_set),
        compiled<&shapedField<kShader, 2, VmObject*>>(methods::zephyl_events_ShaderEvent_vector_get),
        compiled<&shapedSetField<kShader, 2, VmObject*>>(methods::zephyl_events_ShaderEvent_vector_set),
        compiled<&shapedClone<kShader>>(methods::zephyl_events_ShaderEvent_clone),
        compiled<&shapedToString<kShader>>(methods::zephyl_events_ShaderEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_MediaEvent>>(methods::MediaEvent_as_init),
        compiled<&shapedClassInit<kMedia>>(methods::zephyl_events_MediaEvent_cinit),
        compiled<&shapedInstanceInit<kMedia, Atom>>(methods::zephyl_events_MediaEvent_iinit),
        compiled<&shapedField<kMedia, 0, Atom>>(methods::zephyl_events_MediaEvent_data_get),
        compiled<&shapedClone<kMedia>>(methods::zephyl_events_MediaEvent_clone),
        compiled<&shapedToString<kMedia>>(methods::zephyl_events_MediaEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_AudioOutputChangeEvent>>(
            methods::AudioOutputChangeEvent_as_init),
        compiled<&shapedClassInit<kAudioOutput>>(methods::zephyl_events_AudioOutputChangeEvent_cinit),
        compiled<&shapedInstanceInit<kAudioOutput, String*>>(methods::zephyl_events_AudioOutputChangeEvent_iinit),
        compiled<&shapedField<kAudioOutput, 0, String*>>(methods::zephyl_events_AudioOutputChangeEvent_reason_get),

        compiled<&classesScriptInit<classes::zephyl_events_StageVideoEvent>>(methods::StageVideoEvent_as_init),
        compiled<&shapedClassInit<kStageVideo>>(methods::zephyl_events_StageVideoEvent_cinit),
        compiled<&shapedInstanceInit<kStageVideo, String*, String*>>(methods::zephyl_events_StageVideoEvent_iinit),
        compiled<&shapedField<kStageVideo, 0, String*>>(methods::zephyl_events_StageVideoEvent_status_get),
        compiled<&shapedField<kStageVideo, 1, String*>>(methods::zephyl_events_StageVideoEvent_colorSpace_get),

        compiled<&classesScriptInit<classes::zephyl_events_StageVideoAvailabilityEvent>>(
            methods::StageVideoAvailabilityEvent_as_init),
        compiled<&shapedClassInit<kAvailability>>(methods::zephyl_events_StageVideoAvailabilityEvent_cinit),
        compiled<&shapedInstanceInit<kAvailability, String*>>(methods::zephyl_events_StageVideoAvailabilityEvent_iinit),
        compiled<&shapedField<kAvailability, 0, String*>>(
            methods::zephyl_events_StageVideoAvailabilityEvent_availability_get),

        compiled<&classesScriptInit<classes::zephyl_events_VideoEvent>>(methods::VideoEvent_as_init),
        compiled<&shapedClassInit<kVideo>>(methods::zephyl_events_VideoEvent_cinit),
        compiled<&shapedInstanceInit<kVideo, String*>>(methods::zephyl_events_VideoEvent_iinit),
        compiled<&shapedField<kVideo, 0, String*>>(methods::zephyl_events_VideoEvent_status_get),

        compiled<&classesScriptInit<classes::zephyl_events_VideoTextureEvent>>(methods::VideoTextureEvent_as_init),
        compiled<&shapedClassInit<kVideoTexture>>(methods::zephyl_events_VideoTextureEvent_cinit),
        compiled<&shapedInstanceInit<kVideoTexture, String*, String*>>(methods::zephyl_events_VideoTextureEvent_iinit),
        compiled<&shapedField<kVideoTexture, 0, String*>>(methods::zephyl_events_VideoTextureEvent_status_get),
        compiled<&shapedField<kVideoTexture, 1, String*>>(methods::zephyl_events_VideoTextureEvent_colorSpace_get),
    }};

} // namespace

} // namespace coreplayer::api
