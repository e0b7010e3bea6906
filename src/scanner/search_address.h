#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/task_values.h"

namespace marvolt {

// A text as a query value: the unreserved characters of RFC 3986 (ASCII letters, digits,
// "-", ".", "_", "~") stay, every other byte becomes "%XX" with upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);

// A country as the task editor offers it, by its English name, and the site's code for it.
struct SiteCountry {
    std::string_view name;
    std::string_view code;
};

// The seven countries in the order the task editor lists them.
std::span<const SiteCountry> SiteCountries();
// The code of a country name, compared exactly ("Germany": "DE"); empty for any other text.
std::string_view SiteCountryCode(std::string_view country);

// The address of the site's search page for one task: which listings of the last day match
// it, newest first. SetVehicleKind starts the address; every other setter appends its
// parameters in the order it is called. Each setter also keeps its value. The free texts (model
// and zip code) go in percent-encoded, so a blank or an "&" stays part of its value.
class SearchAddress {
  public:
    // The site's scheme, host and port, without a trailing "/".
    explicit SearchAddress(std::string siteBaseUrl);

    void SetIdSchedule(std::int32_t idSchedule);
    void SetVehicleKind(std::int32_t kind);
    void SetMakeId(std::int32_t makeId);
    void SetModelId(std::int32_t modelId);
    void SetModelDescription(std::string_view model);
    void SetFuel(std::int32_t fuel);
    void SetDamaged(std::int32_t damaged);
    void SetTransmission(std::int32_t transmission);
    void SetSellerType(std::int32_t sellerType);
    void SetCountry(std::string_view country);
    void SetZip(std::string_view zip);
    void SetRadius(std::uint16_t radius);
    void SetDoors(std::int32_t doors);
    void SetClimatisation(std::int32_t climatisation);
    void SetPowerRange(std::int32_t from, std::int32_t to);
    void SetEngineRange(std::int32_t from, std::int32_t to);
    void SetPriceRange(std::int32_t from, std::int32_t to);
    void SetMileageRange(std::int32_t from, std::int32_t to);
    void SetRegistrationRange(std::int32_t from, std::int32_t to);

    const std::string& Url() const { return url_; }
    const std::string& Country() const { return values_.country; }
    const std::string& Zip() const { return values_.zip; }
    std::int32_t IdSchedule() const { return values_.idSchedule; }
    // Every value handed over so far.
    const TaskValues& Values() const { return values_; }

  private:
    void Append(std::string_view parameter);

    std::string siteBaseUrl_;
    std::string url_;
    TaskValues values_;
};

}  // namespace marvolt
