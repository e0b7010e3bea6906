#pragma once

#include <stdexcept>
#include <string_view>

#include "core/car_info.h"
#include "core/debug_log.h"

namespace marvolt {

// Clears a found vehicle for the next listing. IdSchedule and Id stay: the scanner owns them.
void ResetCarInfo(CarInfo& car);

// Fills a found vehicle from a listing's printable detail page (page text, see NormalizePage).
// A missing marker leaves its field as ResetCarInfo left it. Throws ConversionError when a
// number field's text is not a whole number that fits 32 bits; the fields read before it stay.
void EvaluatePage(std::string_view pageText, CarInfo& car, const DebugLog& log);

// A detail page that holds no vehicle: what() says why.
class NotAVehicleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raises NotAVehicleError when the page text is empty (an empty body, or one that is not
// well-formed UTF-8) or the vehicle read from it has no headline: such a page is never stored
// or announced, where it would show as a blank vehicle at 0 EUR.
void CheckIsVehicle(std::string_view pageText, const CarInfo& car);

}  // namespace marvolt
