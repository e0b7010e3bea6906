#include "app/horn_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace marvolt {

HornSound::HornSound(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {}

QString HornSound::DefaultFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Horn.wav"));
}

void HornSound::Play() {
    started_ = false;
    // Looked at each time: the file may come or go while the program runs.
    if (!QFileInfo(file_).isFile()) {
        return;
    }
    if (effect_ == nullptr) {
        effect_ = new QSoundEffect(this);
        effect_->setSource(QUrl::fromLocalFile(file_));
    }
    if (effect_->status() == QSoundEffect::Error) {
        return;
    }
    effect_->play();
    started_ = true;
}

}  // namespace marvolt
