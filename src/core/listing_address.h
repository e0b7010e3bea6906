#pragma once

#include <QString>

namespace marvolt {

// The address of a listing's page for a person, opened in the browser and written beside a
// card: always plain HTTP, on the host and port of the site's base address (marvolt.ini's
// [site] BaseUrl), whatever its scheme or path.
QString ListingAddress(const QString& siteBaseUrl, int listingId);

// The same for many listings of one site, its base address read once.
class ListingAddresses {
  public:
    explicit ListingAddresses(const QString& siteBaseUrl);
    QString Of(int listingId) const;

  private:
    QString prefix_;
};

}  // namespace marvolt
