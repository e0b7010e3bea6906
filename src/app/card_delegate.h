#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "app/result_rows.h"

namespace marvolt {

// The rows of a result card, top to bottom.
enum class CardField {
    Price,
    Mileage,
    DescriptionCategory,
    Car,
    SellerInformation,
    Dealer,
    EngineCategory,
    Gearbox,
    Fuel,
    Capacity,
    Power,
    ExtraCategory,
    Features,
    FirstRegistration,
    ConstructionYear,
    Climatisation,
    Doors,
    Date,
    Link,
    PictureCategory,
    Picture,
};

// What a card shows besides its list row, kept by the view.
class CardSource {
  public:
    virtual ~CardSource() = default;
    // The long texts and the picture, or nothing while they are being read (asking for them).
    virtual const CardDetails* Details(int idResults) const = 0;
    // The first shown line of a memo of a card.
    virtual int MemoScroll(int idResults, CardField memo) const = 0;
};

// Paints one found vehicle as a card 292 pixels wide: bold captions on the left, the values on
// the right, category rows across, the three long texts four lines high, the picture at the
// bottom. Every card has the same size, so the view lays out any number of them at once.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kCardWidth = 292;
    static constexpr int kBorder = 2;
    static constexpr int kMemoLines = 4;

    CardDelegate(const DataModule& data, QString siteBaseUrl, const CardSource& source,
                 QObject* parent = nullptr);

    // Lays the rows out for the view's font.
    void SetFont(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row under a point given relative to the card's top left corner.
    std::optional<CardField> FieldAt(QPoint pointInCard) const;
    // The value cell of a row, relative to the card's top left corner.
    QRect ValueRect(CardField field) const;
    // The size at which a card shows its picture.
    QSize PictureSize() const;
    // How many lines a memo's text takes, wrapped to its cell.
    int MemoLineCount(const QString& text) const;
    int LineHeight() const { return lineHeight_; }
    // The text a row shows for a vehicle (the address for the link row).
    QString ValueText(CardField field, const ResultRow& row) const;
    static QString Caption(CardField field);
    // Whether a row is one of the three long texts, and which text of a card it shows.
    static bool IsMemo(CardField field);
    static const QString& MemoText(const ResultTexts& texts, CardField memo);

  private:
    struct Row {
        CardField field;
        int top;
        int height;
    };

    void PaintMemo(QPainter& painter, const QRect& cell, const QString& text, int firstLine) const;

    const DataModule& data_;
    const QString siteBaseUrl_;
    const CardSource& source_;
    QFont font_;
    QFont bold_;
    int lineHeight_ = 0;
    int captionWidth_ = 0;
    int height_ = 0;
    std::vector<Row> rows_;
};

}  // namespace marvolt
