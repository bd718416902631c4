/*
 * Cuts a dying owner's or upload's links to contexts; the owner's loop relies on unbindOwner
 * shortening the list.
 */
#include "api/display3D/Context3DOwner.h"

#include "api/display3D/Context3DObject.h"

namespace coreplayer::api {

Context3DOwner::~Context3DOwner()
{
    while (!m_boundContexts.empty())
        m_boundContexts.back()->unbindOwner();
}

Context3DTextureWork::~Context3DTextureWork()
{
    if (m_context)
        m_context->removeTextureWork(this);
}

} // namespace coreplayer::api
