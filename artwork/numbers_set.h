// artwork/numbers_set.h: drawing the numbered squares of the "Brojevi" set.
#pragma once

#include <QImage>

namespace artwork {

// All 48 framed squares side by side as one 480 x 360 (logical) picture,
// drawn at the given device pixel ratio (> 0) so the digits stay sharp.
[[nodiscard]] QImage numbersPicture(qreal devicePixelRatio);

}  // namespace artwork
