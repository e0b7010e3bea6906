#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

namespace marvolt {

// Runs `work` on Qt's thread pool, so the window keeps responding, and hands its result to
// `done` on the UI thread, unless `receiver` is gone by then. `work` must not raise and must
// own everything it uses: the receiver may be closed while it runs.
template <typename Work, typename Done>
void RunInBackground(QObject* receiver, Work work, Done done) {
    QThreadPool::globalInstance()->start(
        [receiver = QPointer<QObject>(receiver), work = std::move(work), done = std::move(done)] {
            auto result = work();
            // The application object outlives the pool's threads; the receiver is checked there,
            // on the thread that deletes it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [receiver, done, result = std::move(result)] {
                    if (receiver) {
                        done(result);
                    }
                },
                Qt::QueuedConnection);
        });
}

}  // namespace marvolt
