#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

namespace marvolt {

// The sound channel: "Horn.wav", played without waiting for its end. A missing or unplayable
// file is silent and reports nothing; no system sound stands in for it.
class HornSound : public QObject {
    Q_OBJECT

  public:
    explicit HornSound(QString file, QObject* parent = nullptr);

    // The file beside the executable.
    static QString DefaultFile();

    void Play();
    // Whether the last Play() started playing: false for a missing or unplayable file.
    bool Started() const { return started_; }

  private:
    const QString file_;
    QSoundEffect* effect_ = nullptr;  // made on the first Play() of an existing file
    bool started_ = false;
};

}  // namespace marvolt
