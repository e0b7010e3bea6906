/*
 * Keeps settings as text in the NAME/VALUE rows of CONFIGURATION. ReadSetting fetches one value,
 * and the integer, text and boolean readers parse it. They fall back to a default when the row or
 * its value is absent and raise ConversionError when the text cannot be parsed. Every write goes
 * through Upsert, which turns the value into text and then updates the row or inserts it.
 */
#include "data/settings_store.h"

#include "core/conversion_error.h"
#include "data/statement.h"

namespace marvolt {

namespace {

[[noreturn]] void ThrowNotA(const char* what, const QString& name, const QString& text) {
    throw ConversionError(QStringLiteral("Setting \"%1\": '%2' is not a valid %3")
                              .arg(name, text, QLatin1String(what))
                              .toStdString());
}

}  // namespace

// A missing row and a SQL null both come back as nullopt, so callers see them alike.
std::optional<QString> SettingsStore::ReadSetting(const QString& name) const {
    Statement read(database_,
                   QStringLiteral(R"(SELECT "VALUE" FROM CONFIGURATION WHERE "NAME" =:NAME)"));
    read.Bind(QStringLiteral(":NAME"), name).Run();
    if (!read.Next()) {
        return std::nullopt;
    }
    const QVariant value = read.Value(0);
    if (value.isNull()) {
        return std::nullopt;
    }
    // Text blobs arrive as their UTF-8 bytes.
    return QString::fromUtf8(value.toByteArray());
}

int SettingsStore::ReadSettingInteger(const QString& name, int defaultValue) const {
    const auto text = ReadSetting(name);
    if (!text) {
        return defaultValue;
    }
    bool ok = false;
    // Spaces around the number are ignored, so " 42 " gives 42. An empty value or "4x" raises
    // ConversionError instead of giving the default.
    const int value = text->trimmed().toInt(&ok);
    if (!ok) {
        ThrowNotA("integer value", name, *text);
    }
    return value;
}

QString SettingsStore::ReadSettingText(const QString& name, const QString& defaultValue) const {
    const auto text = ReadSetting(name);
    // An empty stored value counts as absent here, unlike in the integer and boolean readers.
    return text && !text->isEmpty() ? *text : defaultValue;
}

bool SettingsStore::ReadSettingBoolean(const QString& name, bool defaultValue) const {
    const auto text = ReadSetting(name);
    if (!text) {
        return defaultValue;
    }
    const QString trimmed = text->trimmed();
    bool ok = false;
    // Any integer reads as its truth, so "-1" and "2" are true and "0" is false. Otherwise only
    // "true" or "false", in any case, is accepted.
    const long long number = trimmed.toLongLong(&ok);
    if (ok) {
        return number != 0;
    }
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    ThrowNotA("boolean value", name, *text);
}

void SettingsStore::WriteSetting(const QString& name, int value) {
    Upsert(name, QString::number(value));
}

void SettingsStore::WriteSetting(const QString& name, bool value) {
    // True is stored as -1, which ReadSettingBoolean reads back as nonzero.
    Upsert(name, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

void SettingsStore::WriteSetting(const QString& name, const QString& value) {
    Upsert(name, value);
}

void SettingsStore::Upsert(const QString& name, const QString& text) {
    Statement count(database_,
                    QStringLiteral(R"(SELECT COUNT(*) FROM CONFIGURATION WHERE "NAME" =:NAME)"));
    count.Bind(QStringLiteral(":NAME"), name).Run();
    // The count decides between UPDATE and INSERT; the two statements run separately.
    const bool exists = count.Next() && count.Value(0).toInt() != 0;

    Statement write(
        database_,
        exists ? QStringLiteral(R"(UPDATE CONFIGURATION SET "VALUE"=:VALUE WHERE "NAME"=:NAME)")
               : QStringLiteral(
                     R"(INSERT INTO CONFIGURATION ("NAME", "VALUE") VALUES (:NAME, :VALUE))"));
    // A null QString would be stored as SQL null and read back as absent.
    write.Bind(QStringLiteral(":NAME"), name)
        .Bind(QStringLiteral(":VALUE"), text.isNull() ? QStringLiteral("") : text)
        .Run();
}

}  // namespace marvolt
