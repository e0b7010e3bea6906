#pragma once

#include <QString>

namespace marvolt {

// The address of a listing's page for a person, opened in the browser and written beside a
// card: always plain HTTP, on the host and port of the site's base address (marvolt.ini's
// [site] BaseUrl), whatever its scheme or path.
QString ListingAddress(const QString& siteBaseUrl, int listingId);

}  // namespace marvolt
