#include "intake/qt_hand_over.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "support/wait_until.h"

namespace marvolt {
namespace {

// Runs `body` inside a nested event loop, as a modal dialog runs its own, and returns once
// `body`'s worker has quit that loop (or after ten seconds, which fails the test).
void InNestedLoop(const std::function<void(QEventLoop& modal)>& body) {
    QEventLoop outer;
    QTimer::singleShot(0, [&] {
        QEventLoop modal;
        QTimer::singleShot(10000, &modal, [&] {
            ADD_FAILURE() << "the hand-over was not taken in";
            modal.quit();
        });
        body(modal);
        modal.exec();
        outer.quit();
    });
    outer.exec();
}

TEST(QtHandOver, RunsOnTheOwnerThreadWhileAModalLoopRuns) {
    QObject owner;
    QtHandOver handOver(&owner);
    QThread* ranOn = nullptr;
    std::thread worker;
    InNestedLoop([&](QEventLoop& modal) {
        worker = std::thread([&] {
            handOver.Run([&] { ranOn = QThread::currentThread(); });
            QMetaObject::invokeMethod(&modal, &QEventLoop::quit, Qt::QueuedConnection);
        });
    });
    worker.join();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(QtHandOver, CarriesTheReceiversErrorBackToTheWorker) {
    QObject owner;
    QtHandOver handOver(&owner);
    std::string caught;
    std::thread worker;
    InNestedLoop([&](QEventLoop& modal) {
        worker = std::thread([&] {
            try {
                handOver.Run([] { throw std::runtime_error("the store refused it"); });
            } catch (const std::runtime_error& error) {
                caught = error.what();
            }
            QMetaObject::invokeMethod(&modal, &QEventLoop::quit, Qt::QueuedConnection);
        });
    });
    worker.join();
    EXPECT_EQ(caught, "the store refused it");
}

// A hand-over that tells when a call has been queued to its owner.
class WatchedHandOver : public QtHandOver {
  public:
    using QtHandOver::QtHandOver;
    std::atomic<bool> posted = false;

  protected:
    void Post(std::function<void()> task) override {
        QtHandOver::Post(std::move(task));
        posted = true;
    }
};

TEST(QtHandOver, CloseReleasesAWorkerWhoseCallWasNotTakenIn) {
    QObject owner;
    WatchedHandOver handOver(&owner);
    std::atomic<bool> ran = false;
    std::atomic<bool> closedSeen = false;
    std::thread worker([&] {
        try {
            handOver.Run([&] { ran = true; });
        } catch (const HandOverClosed&) {
            closedSeen = true;
        }
    });
    // The call waits once it is queued: this thread runs no event loop.
    const bool posted = test::WaitUntil([&] { return handOver.posted.load(); });
    handOver.Close();
    worker.join();
    ASSERT_TRUE(posted) << "the call was never queued";
    EXPECT_TRUE(closedSeen);
    QCoreApplication::processEvents();  // the queued call comes in late and does nothing
    EXPECT_FALSE(ran);
    EXPECT_THROW(handOver.Run([] {}), HandOverClosed);
}

}  // namespace
}  // namespace marvolt
