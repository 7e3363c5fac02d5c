/*
 * Chains the wave player into m_playerSound and that into m_guard, so the members must stay
 * declared in this order; setUp() configures the player.
 */
#include "frmSound.h"

#include "Design.h"

namespace kwintop {

frmSound::frmSound(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_playerSound(m_player)
    , m_guard(m_playerSound)
{
    setObjectName(QStringLiteral("frmSound"));
    setWindowTitle(QStringLiteral("Sound"));
    resize(design::px(4680), design::px(3195));
}

void frmSound::setUp()
{
    m_player.Notify = false;
    m_player.Wait = true;
    m_player.Shareable = false;
    m_player.DeviceType = "WaveAudio";
}

} // namespace kwintop
