/*
 * Steps through three quality levels in turn, because a limit goes to the level selected just
 * before it; the level selected last stays active.
 */
#include "frame/lowest_quality_at_start.h"

#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void Lowest_Quality_At_Start::OnEnable() {
    QualitySettings::SetQualityLevel(2, true);
    QualitySettings::SetMaximumLODLevel(0);
    QualitySettings::SetQualityLevel(1, true);
    QualitySettings::SetMaximumLODLevel(1);
    QualitySettings::SetQualityLevel(0, true);
    QualitySettings::SetMaximumLODLevel(2);
}

KELD_REGISTER(Lowest_Quality_At_Start, Behaviour);

}  // namespace keld
