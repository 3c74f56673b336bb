#pragma once

#include <QWidget>

#include <string>

class QWebEngineProfile;

namespace qelm::viewerui {

class MoviePlayer;

// The intro window: one movie filling a borderless, fixed-size frame of
// 11400 x 6435 twips, centred, navy, kept out of the task bar.
class frmShockwave1 final : public QWidget {
    Q_OBJECT
public:
    frmShockwave1(QWebEngineProfile* profile, const std::string& cAppPath);

    // Load: the intro movie "orvetvb.swf" starts playing.
    void load();
    MoviePlayer* ShockwaveFlash1() const { return m_movie; }

signals:
    // The movie's command (ShockwaveFlash1 FSCommand).
    void FSCommand(const QString& command, const QString& args);

private:
    std::string m_appPath;
    MoviePlayer* m_movie;
};

// The wait window: one movie in a borderless frame of 5895 x 1050 twips,
// centred, kept on top of all windows while the main window loads.
class frmWait final : public QWidget {
    Q_OBJECT
public:
    frmWait(QWebEngineProfile* profile, const std::string& cAppPath);

    // Load: on top of all windows, then the movie "flash/preload.swf".
    void load();
    // Unload: no longer on top; the window closes.
    void unload();
    MoviePlayer* ShockwaveFlash1() const { return m_movie; }

private:
    std::string m_appPath;
    MoviePlayer* m_movie;
};

} // namespace qelm::viewerui
