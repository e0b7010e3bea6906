#include "data/engine_attachment.h"

#include <ibase.h>

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "data/database_error.h"
#include "data/engine_setup.h"

namespace marvolt {

namespace {

constexpr std::chrono::seconds kAttachLimit{5};

using AttachFunction = std::function<ISC_STATUS(ISC_STATUS* status, isc_db_handle* handle)>;

// The engine's status vector as one text, its lines joined as the Qt driver joins them.
std::string StatusText(const ISC_STATUS* status) {
    std::string text;
    char line[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) {
            text += " - ";
        }
        text += line;
    }
    return text;
}

bool HasCode(const ISC_STATUS* status, ISC_STATUS code) {
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        if (item[0] == isc_arg_gds && item[1] == code) {
            return true;
        }
        item += item[0] == isc_arg_cstring ? 3 : 2;  // a counted string has a length and a text
    }
    return false;
}

void EndWithoutEngineShutdown(int status, void*) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

struct EngineAttachment::Call {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    isc_db_handle handle = 0;
    bool held = false;
    std::string error;  // the engine's text; empty when the attach succeeded
};

namespace {

// Runs `attach` on a helper thread and waits for it at most kAttachLimit.
//
// A thread that does not come back in time is left behind, detached: nothing can interrupt
// a wait inside the engine. Should the attach finish later, the thread itself undoes it (a
// file it created is dropped again, so no database without its tables is left). While such
// a thread may still be inside the engine, the engine's exit handlers would wait for it for
// good, so from then on the process ends without running exit handlers (standard streams
// flushed, exit status kept). The programs end after this error anyway: without their
// database they have nothing to do.
std::shared_ptr<EngineAttachment::Call> AttachWithinLimit(const QString& path,
                                                          AttachFunction attach, bool created) {
    auto call = std::make_shared<EngineAttachment::Call>();
    std::thread([call, attach = std::move(attach), created] {
        ISC_STATUS_ARRAY status{};
        isc_db_handle handle = 0;
        const bool failed = attach(status, &handle) != 0;
        std::unique_lock lock(call->mutex);
        if (call->abandoned) {
            lock.unlock();
            ISC_STATUS_ARRAY ignored{};
            if (!failed && created) {
                isc_drop_database(ignored, &handle);
            } else if (!failed) {
                isc_detach_database(ignored, &handle);
            }
            return;
        }
        // The texts of a status vector may live in this thread's own buffers: read them here.
        if (failed) {
            call->held = HasCode(status, isc_already_opened);
            call->error = StatusText(status);
        }
        call->handle = handle;
        call->done = true;
        call->finished.notify_one();
    }).detach();

    std::unique_lock lock(call->mutex);
    if (!call->finished.wait_for(lock, kAttachLimit, [&] { return call->done; })) {
        call->abandoned = true;
        static std::once_flag exitWithoutEngine;
        std::call_once(exitWithoutEngine, [] { on_exit(EndWithoutEngineShutdown, nullptr); });
        throw DatabaseError(QStringLiteral("The database \"%1\" is busy: the database engine did "
                                           "not open it within %2 seconds (another program may "
                                           "be stuck inside the engine).")
                                .arg(path)
                                .arg(kAttachLimit.count())
                                .toStdString());
    }
    if (call->held) {
        // Our programs share the file; only a program that keeps it to itself shuts them out.
        throw DatabaseError(QStringLiteral("The database \"%1\" is held by another process that "
                                           "keeps it for itself alone (an older version of "
                                           "Marvolt Scanner, or another database tool); end that "
                                           "program and try again.\n")
                                .arg(path)
                                .toStdString() +
                            call->error);
    }
    if (!call->error.empty()) {
        throw DatabaseError(call->error);
    }
    return call;
}

}  // namespace

EngineAttachment EngineAttachment::Attach(const QString& path) {
    PrepareEngine(path);
    return EngineAttachment(AttachWithinLimit(
        path,
        [file = QFile::encodeName(path).toStdString()](ISC_STATUS* status, isc_db_handle* handle) {
            const char parameters[] = {isc_dpb_version1};
            return isc_attach_database(status, 0, file.c_str(), handle, sizeof parameters,
                                       parameters);
        },
        false));
}

EngineAttachment EngineAttachment::Create(const QString& path, const std::string& createStatement) {
    PrepareEngine(path);
    return EngineAttachment(AttachWithinLimit(
        path,
        [createStatement](ISC_STATUS* status, isc_db_handle* handle) {
            isc_tr_handle transaction = 0;
            return isc_dsql_execute_immediate(status, handle, &transaction, 0,
                                              createStatement.c_str(), 3, nullptr);
        },
        true));
}

EngineAttachment::~EngineAttachment() {
    if (call_ && call_->handle != 0) {
        ISC_STATUS_ARRAY ignored{};
        isc_detach_database(ignored, &call_->handle);
    }
}

}  // namespace marvolt
