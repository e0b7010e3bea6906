#include "app/horn_sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "core/shared_files.h"

namespace marvolt {

HornSound::HornSound(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {}

QString HornSound::DefaultFile() {
    return SharedFilePath(QStringLiteral("Horn.wav"));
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
