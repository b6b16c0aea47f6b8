// A run of MP3 pieces played one after another over MCI. MCI plays a file
// to the end it had when it was opened, so each stretch of pieces that the
// joined audio comes to hold gets a file of its own beside it, copied from
// it and named as a temporary audio file so that the cleanup at close takes
// any left over. The piece that plays and the next one are open, each under
// an alias of its own, so that the next starts as soon as MCI tells that the
// one before has ended; each one played is closed and its file deleted.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

namespace quillora {

class MciPieceRun {
 public:
  // The pieces are the joined audio's from `audioStart` on, and their files
  // go beside it; their devices are the alias stem followed by 0 or 1, and
  // tell the window `notify` when they have played.
  MciPieceRun(std::filesystem::path joined, std::uint64_t audioStart, const std::wstring& aliasStem, HWND notify);
  // Silences the run: closes its devices and deletes its pieces' files.
  ~MciPieceRun();
  MciPieceRun(const MciPieceRun&) = delete;
  MciPieceRun& operator=(const MciPieceRun&) = delete;

  // The joined audio holds whole pieces up to `end`: what it holds beyond
  // the reach before goes to a file of its own, opened if it comes next.
  // Throws std::system_error when it cannot be read or written, and nothing
  // is appended then. One that MCI cannot open is passed over when its turn
  // comes, as a single file that is not audio simply does not play.
  void Reach(std::uint64_t end);
  // Starts the first piece, or starts each piece the moment it comes.
  void Play();
  // No piece follows the last appended.
  void End();
  // MCI's notification, MM_MCINOTIFY: when the piece that plays has ended,
  // the next one starts, or the run waits for it. Only the piece that plays
  // has a notification pending, so any one is its own: the device it names
  // is not needed, and Wine's DirectShow device names none (0).
  void Notified(WPARAM flags);
  // Ended, with every piece played (or passed over).
  bool Over() const { return ended_ && pieces_.empty(); }

 private:
  struct Piece {
    std::filesystem::path file;
    std::wstring alias;  // while open
    bool unopenable = false;
    bool playing = false;
  };

  void PlayFront();
  // Plays it if it is open; whether it plays.
  bool StartPiece(Piece& piece);
  void OpenAhead();
  void OpenPiece(Piece& piece);
  static void ClosePiece(const Piece& piece);

  std::filesystem::path joined_;
  std::uint64_t reached_;  // what is in the pieces' files, to here
  std::wstring aliases_[2];
  HWND notify_;
  // The one that plays or plays next first.
  std::deque<Piece> pieces_;
  bool playing_ = false;
  bool ended_ = false;
};

}  // namespace quillora
