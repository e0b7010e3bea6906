#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "data/data_module.h"

namespace marvolt {

// One loaded results list, shared read-only between the thread that read it and the view.
using ResultRows = std::shared_ptr<const std::vector<ResultRow>>;

// What a card reads on demand: the three long texts and the picture decoded at the card's
// size (null when the vehicle has none or it is not a readable image).
struct CardDetails {
    ResultTexts texts;
    QImage picture;
};

}  // namespace marvolt
