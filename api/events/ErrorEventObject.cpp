#include "api/events/ErrorEventObject.h"

#include "api/events/EventInstances.h"

namespace coreplayer::api {

razuvez::VmObject* ErrorEventObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createEventInstance<ErrorEventObject>(classObject);
}

} // namespace coreplayer::api
