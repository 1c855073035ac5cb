#include "devices/media_player.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <mutex>

#include "base/files.h"
#include "desktop/hand_back.h"
#include "devices/lazy_library.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

using namespace std::string_view_literals;

constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;
constexpr GstClockTime kSeekTimeout = 2048 * GST_MSECOND;

struct GStreamer : LazyLibrary {
    GStreamer() : LazyLibrary({"libgstapp-1.0.so.0", "libgstvideo-1.0.so.0"}) {}

    KURALIM_LAZY_FUNCTION(g_object_set);
    KURALIM_LAZY_FUNCTION(gst_app_sink_pull_preroll);
    KURALIM_LAZY_FUNCTION(gst_app_sink_pull_sample);
    KURALIM_LAZY_FUNCTION(gst_app_sink_set_callbacks);
    KURALIM_LAZY_FUNCTION(gst_app_sink_set_caps);
    KURALIM_LAZY_FUNCTION(gst_bus_set_sync_handler);
    KURALIM_LAZY_FUNCTION(gst_caps_from_string);
    KURALIM_LAZY_FUNCTION(gst_element_factory_make);
    KURALIM_LAZY_FUNCTION(gst_element_get_bus);
    KURALIM_LAZY_FUNCTION(gst_element_get_state);
    KURALIM_LAZY_FUNCTION(gst_element_query_duration);
    KURALIM_LAZY_FUNCTION(gst_element_query_position);
    KURALIM_LAZY_FUNCTION(gst_element_seek_simple);
    KURALIM_LAZY_FUNCTION(gst_element_set_state);
    KURALIM_LAZY_FUNCTION(gst_init_check);
    KURALIM_LAZY_FUNCTION(gst_mini_object_unref);
    KURALIM_LAZY_FUNCTION(gst_object_unref);
    KURALIM_LAZY_FUNCTION(gst_sample_get_buffer);
    KURALIM_LAZY_FUNCTION(gst_sample_get_caps);
    KURALIM_LAZY_FUNCTION(gst_video_frame_map);
    KURALIM_LAZY_FUNCTION(gst_video_frame_unmap);
    KURALIM_LAZY_FUNCTION(gst_video_info_from_caps);
};

const GStreamer& Gst() {
    static const GStreamer functions;
    return functions;
}

/// GStreamer would also follow playlists to other files and to the network.
bool HasMediaSignature(const Path& path) {
    const Bytes head = ReadFile(path, 12).ValueOr({});
    const std::string_view text = AsChars(head);
    if (text.starts_with("RIFF")) {
        return text.ends_with("WAVE") || text.ends_with("AVI ") || text.ends_with("RMID") || text.ends_with("CDXA");
    }
    constexpr auto kMpegSystem = "\0\0\1\xBA"sv;
    constexpr auto kMpegVideo = "\0\0\1\xB3"sv;
    constexpr auto kAsf = "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv;
    return text.starts_with("MThd") || text.starts_with(kMpegSystem) || text.starts_with(kMpegVideo) ||
           text.starts_with(kAsf);
}

QImage ImageOf(GstSample* sample) {
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!Gst().gst_video_info_from_caps(&info, Gst().gst_sample_get_caps(sample)) ||
        !Gst().gst_video_frame_map(&frame, &info, Gst().gst_sample_get_buffer(sample), GST_MAP_READ)) {
        return {};
    }
    const QImage mapped(static_cast<const uchar*>(frame.data[0]), info.width, info.height, frame.info.stride[0],
                        QImage::Format_RGB888);
    QImage image = mapped.convertToFormat(QImage::Format_RGB32);
    Gst().gst_video_frame_unmap(&frame);
    return image;
}

/// A playbin whose frames are kept for us to paint. The virtual operations run on GStreamer's threads.
class Playbin {
public:
    Playbin() = default;
    Playbin(const Playbin&) = delete;
    Playbin& operator=(const Playbin&) = delete;
    virtual ~Playbin() { Release(); }

    bool Load(const Path& path, bool silent) {
        if (!HasMediaSignature(path) || !Gst().IsLoaded() || !Gst().gst_init_check(nullptr, nullptr, nullptr)) {
            return false;
        }
        m_element = Gst().gst_element_factory_make("playbin", nullptr);
        GstElement* sink = m_element != nullptr ? MakeFrameSink() : nullptr;
        if (sink == nullptr) {
            return false;
        }
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(ToQtPath(path)).absoluteFilePath()).toEncoded();
        Gst().g_object_set(m_element, "uri", uri.constData(), "video-sink", sink, nullptr);
        if (silent) {
            Gst().g_object_set(m_element, "audio-sink", Gst().gst_element_factory_make("fakesink", nullptr), nullptr);
        }
        GstBus* bus = Gst().gst_element_get_bus(m_element);
        Gst().gst_bus_set_sync_handler(bus, OnMessage, this, nullptr);
        Gst().gst_object_unref(bus);
        return SetState(GST_STATE_PAUSED) && Settle(kOpenTimeout);
    }

    bool SetState(GstState state) { return Gst().gst_element_set_state(m_element, state) != GST_STATE_CHANGE_FAILURE; }

    bool Settle(GstClockTime timeout) {
        return Gst().gst_element_get_state(m_element, nullptr, nullptr, timeout) == GST_STATE_CHANGE_SUCCESS;
    }

    bool Seek(MediaPlayer::Time position) {
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        return Gst().gst_element_seek_simple(m_element, GST_FORMAT_TIME, flags, position.count());
    }

    MediaPlayer::Time Query(gboolean (*query)(GstElement*, GstFormat, gint64*)) const {
        gint64 time = 0;
        return MediaPlayer::Time(query(m_element, GST_FORMAT_TIME, &time) && time > 0 ? time : 0);
    }

    QImage Frame() const {
        const std::lock_guard lock(m_frameLock);
        return m_frame;
    }

protected:
    virtual void FrameArrived() {}
    virtual void Ended(bool /*completed*/) {}

    /// Ends GStreamer's threads. A derived class calls it before its own members go.
    void Release() {
        if (m_element != nullptr) {
            Gst().gst_element_set_state(m_element, GST_STATE_NULL);
            Gst().gst_object_unref(std::exchange(m_element, nullptr));
        }
    }

private:
    GstElement* MakeFrameSink() {
        GstElement* sink = Gst().gst_element_factory_make("appsink", nullptr);
        if (sink == nullptr) {
            return nullptr;
        }
        GstCaps* caps = Gst().gst_caps_from_string("video/x-raw,format=RGB");
        Gst().gst_app_sink_set_caps(GST_APP_SINK_CAST(sink), caps);
        Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps));
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = [](GstAppSink* from, gpointer self) {
            return static_cast<Playbin*>(self)->Keep(Gst().gst_app_sink_pull_preroll(from));
        };
        callbacks.new_sample = [](GstAppSink* from, gpointer self) {
            return static_cast<Playbin*>(self)->Keep(Gst().gst_app_sink_pull_sample(from));
        };
        Gst().gst_app_sink_set_callbacks(GST_APP_SINK_CAST(sink), &callbacks, this, nullptr);
        return sink;
    }

    GstFlowReturn Keep(GstSample* sample) {
        if (sample != nullptr) {
            QImage image = ImageOf(sample);
            Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
            {
                const std::lock_guard lock(m_frameLock);
                m_frame = std::move(image);
            }
            FrameArrived();
        }
        return GST_FLOW_OK;
    }

    static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer self) {
        if (message->type == GST_MESSAGE_EOS || message->type == GST_MESSAGE_ERROR) {
            static_cast<Playbin*>(self)->Ended(message->type == GST_MESSAGE_EOS);
        }
        Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
        return GST_BUS_DROP;
    }

    GstElement* m_element = nullptr;
    mutable std::mutex m_frameLock;
    QImage m_frame;  ///< Guarded by m_frameLock.
};

}  // namespace

/// Carries the notices over to the window thread; those still on their way die with it.
class MediaPlayer::Pipeline : public Playbin {
public:
    explicit Pipeline(MediaPlayer& player) : m_player(player) {}
    ~Pipeline() override { Release(); }

private:
    // Each handler is copied before the call, since it may destroy the player.
    void FrameArrived() override {
        if (m_frameNoticePending.exchange(true)) {
            return;
        }
        Post([this] {
            m_frameNoticePending = false;
            if (const auto handler = m_player.onFrame) {
                handler();
            }
        });
    }

    void Ended(bool completed) override {
        Post([this, completed] {
            if (const auto handler = m_player.onEnd) {
                handler(completed);
            }
        });
    }

    void Post(std::function<void()> notice) { m_notices.Post(std::move(notice)); }

    MediaPlayer& m_player;
    HandBack m_notices;
    std::atomic<bool> m_frameNoticePending = false;
};

MediaPlayer::MediaPlayer() = default;
MediaPlayer::~MediaPlayer() = default;

bool MediaPlayer::Open(const Path& path) {
    Close();
    auto pipeline = std::make_unique<Pipeline>(*this);
    if (pipeline->Load(path, false)) {
        m_pipeline = std::move(pipeline);
    }
    return IsOpen();
}

void MediaPlayer::Close() {
    m_pipeline.reset();
}

bool MediaPlayer::Play() {
    return IsOpen() && m_pipeline->SetState(GST_STATE_PLAYING);
}

void MediaPlayer::Pause() {
    if (IsOpen()) {
        m_pipeline->SetState(GST_STATE_PAUSED);
    }
}

bool MediaPlayer::Seek(Time position) {
    return IsOpen() && m_pipeline->Seek(position);
}

MediaPlayer::Time MediaPlayer::Position() const {
    return IsOpen() ? m_pipeline->Query(Gst().gst_element_query_position) : Time();
}

MediaPlayer::Time MediaPlayer::Duration() const {
    return IsOpen() ? m_pipeline->Query(Gst().gst_element_query_duration) : Time();
}

QImage MediaPlayer::Frame() const {
    return IsOpen() ? m_pipeline->Frame() : QImage();
}

QImage ReadVideoStill(const Path& path, MediaPlayer::Time position) {
    Playbin playbin;
    if (!playbin.Load(path, true)) {
        return {};
    }
    if (position > MediaPlayer::Time() && position < playbin.Query(Gst().gst_element_query_duration) &&
        playbin.Seek(position)) {
        playbin.Settle(kSeekTimeout);
    }
    return playbin.Frame();
}

}  // namespace kuralim::desktop
