#include "platform/ios/StageViewClient.h"

#include "platform/ios/StageDisplayContext.h"

namespace vyr {

std::unique_ptr<coreplayer::DisplayContext> StageViewClient::createDisplayContext(int32_t, uint32_t,
                                                                                  const coreplayer::SRECT&,
                                                                                  const coreplayer::SRECT&)
{
    return std::make_unique<StageDisplayContext>(m_stageView);
}

} // namespace vyr
