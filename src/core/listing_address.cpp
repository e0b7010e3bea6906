#include "core/listing_address.h"

#include <QUrl>

namespace marvolt {

namespace {

// The site's page of one listing for a person; the scanner reads the printable page instead.
constexpr QLatin1String kListingPathPrefix{"/fahrzeuge/showDetails.html?id="};

}  // namespace

QString ListingAddress(const QString& siteBaseUrl, int listingId) {
    return ListingAddresses(siteBaseUrl).Of(listingId);
}

ListingAddresses::ListingAddresses(const QString& siteBaseUrl) {
    const QUrl base(siteBaseUrl);
    QString authority = base.host();
    if (base.port() != -1) {
        authority += QLatin1Char(':') + QString::number(base.port());
    }
    prefix_ = QStringLiteral("http://") + authority + kListingPathPrefix;
}

QString ListingAddresses::Of(int listingId) const {
    return prefix_ + QString::number(listingId);
}

}  // namespace marvolt
