#include "app/card_text.h"

#include <QUrl>
#include <algorithm>

#include "scanner/site_interface.h"

namespace marvolt {

QString PriceText(int price, const QLocale& locale) {
    return locale.toString(price) + QStringLiteral(" EUR");
}

QString MileageText(int mileage, const QLocale& locale) {
    return locale.toString(mileage) + QStringLiteral(" km");
}

QString CapacityText(int engineCapacity) {
    return QString::number(engineCapacity) + QStringLiteral(" cm3");
}

QString PowerText(int power) {
    return QString::number(power) + QStringLiteral(" kW");
}

QString DoorsText(int doors) {
    switch (doors) {
        case 1:
            return QStringLiteral("2/3");
        case 2:
            return QStringLiteral("4/5");
        case 3:
            return QStringLiteral("6/7");
        default:
            return {};
    }
}

QString DateText(const QDateTime& moment, const QLocale& locale) {
    return locale.toString(moment.toLocalTime(), QLocale::ShortFormat);
}

QString LookupName(const LookupList& list, int code) {
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [code](const auto& item) { return item.first == code; });
    return entry == list.end() ? QString() : entry->second;
}

QString ListingAddress(const QString& siteBaseUrl, int listingId) {
    const QUrl base(siteBaseUrl);
    QString authority = base.host();
    if (base.port() != -1) {
        authority += QLatin1Char(':') + QString::number(base.port());
    }
    return QStringLiteral("http://") + authority +
           QString::fromStdString(site::ListingPagePath(listingId));
}

}  // namespace marvolt
