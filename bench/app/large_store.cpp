/*
 * Builds a benchmark database: it creates the file, adds one SCHEDULE row, then stores the
 * requested number of vehicles through DataModule::InsertResult. Thirty-two JPEG pictures are
 * encoded once before the inserts and shared among the vehicles by id. Inserts are grouped into
 * transactions of 1000 rows, so the file is not committed once per vehicle.
 */
#include "large_store.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <random>
#include <string>
#include <vector>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/database_file.h"

namespace marvolt::bench {

namespace {

// Pictures repeat every 32 vehicles: id 33 gets the same bytes as id 1.
constexpr int kPictureVariants = 32;
constexpr qsizetype kPictureBytes = 12 * 1024;

// A 320x240 photo-like picture (a gradient under noise), saved at the JPEG quality that comes
// closest to 12 KB from below.
std::string Picture(int variant) {
    QImage image(320, 240, QImage::Format_RGB32);
    // Seeding with the variant number makes each picture the same on every run.
    std::mt19937 random(variant);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A diagonal gradient that variant shifts, e.g. variant 1 starts at base 7 at the top
            // left corner.
            const int base = (x + y + variant * 7) % 256;
            line[x] = qRgb(std::clamp(base + noise(random), 0, 255),
                           std::clamp(255 - base + noise(random), 0, 255),
                           std::clamp(128 + noise(random), 0, 255));
        }
    }
    QByteArray best;
    // Quality falls from 95 in steps of 5. best takes each attempt, so if even quality 5 is over
    // 12 KB, the quality 5 bytes are kept.
    for (int quality = 95; quality >= 5; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        best = bytes;
        if (bytes.size() <= kPictureBytes) {
            break;
        }
    }
    return best.toStdString();
}

}  // namespace

void MakeLargeStore(const QString& path, int vehicles) {
    CreateDatabaseFile(path);
    DataModule data(path);
    QSqlQuery schedule(data.Database());
    if (!schedule.exec(QStringLiteral(
            "INSERT INTO SCHEDULE (VEHICLE_KIND, ID_MAKE, REGISTRATION_FROM, REGISTRATION_TO) "
            "VALUES (0, 1028, '2000', '2020')"))) {
        ThrowDatabaseError(schedule.lastError());
    }
    std::vector<std::string> pictures;
    for (int variant = 0; variant < kPictureVariants; ++variant) {
        pictures.push_back(Picture(variant));
    }
    QSqlDatabase handle = data.Database();
    for (int id = 1; id <= vehicles; ++id) {
        // A transaction opens at ids 1, 1001, 2001 and so on. The commit below also fires at the
        // last id, so a short final batch such as 1001 to 1500 is committed too.
        if (id % 1000 == 1) {
            handle.transaction();
        }
        CarInfo car;
        car.IdSchedule = 1;
        car.Id = 100000000 + id;
        car.CarDescription = "Volkswagen Golf 1.6 TDI Comfortline " + std::to_string(id);
        // Spreads prices over 1500 to 41499, e.g. id 1 gives 1500 + 7919 = 9419.
        car.Price = 1500 + (id * 7919) % 40000;
        car.Mileage = (id * 104729) % 300000;
        car.FirstRegistration = "05/2014";
        car.Description = std::string(1536, 'd');
        car.Dealer = "Autohaus Beispiel GmbH\nHauptstrasse 1\n10115 Berlin, Germany";
        car.Features = "ABS, ESP, Navigation system, Parking sensors, Alloy wheels";
        car.Fuel = 2;
        car.Transmission = 1;
        car.EngineCapacity = 1598;
        car.Power = 77;
        car.ConstructionYear = 2014;
        car.Doors = 2;
        car.Climatisation = 1;
        // Uses id % 32, so consecutive vehicles get different pictures.
        car.Picture = pictures[id % kPictureVariants];
        data.InsertResult(car);
        if (id % 1000 == 0 || id == vehicles) {
            handle.commit();
        }
    }
}

}  // namespace marvolt::bench
