#include "core/listing_address.h"

#include <QUrl>

namespace marvolt {

namespace {

// The site's page of one listing for a person; the scanner reads the printable page instead.
constexpr QLatin1String kListingPathPrefix{"/fahrzeuge/showDetails.html?id="};

}  // namespace

QString ListingAddress(const QString& siteBaseUrl, int listingId) {
    const QUrl base(siteBaseUrl);
    QString authority = base.host();
    if (base.port() != -1) {
        authority += QLatin1Char(':') + QString::number(base.port());
    }
    return QStringLiteral("http://") + authority + kListingPathPrefix + QString::number(listingId);
}

}  // namespace marvolt
