#include "ui/media/MciPieceRun.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/files/FileIo.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"
#include "ui/media/MciCommand.h"

namespace quillora {

namespace {

// What is copied of the joined audio at a time.
constexpr std::uint64_t kCopyBytes = 64 * 1024;

std::system_error LastError() { return std::system_error(static_cast<int>(GetLastError()), std::system_category()); }

// Copies `length` bytes of the joined audio from `offset` to a new file, a
// part at a time, while the synthesis goes on writing the joined audio.
void CopyPiece(const std::filesystem::path& joined, std::uint64_t offset, std::uint64_t length,
               const std::filesystem::path& piece) {
  const std::unique_ptr<void, decltype(&CloseHandle)> from(
      CreateFileW(joined.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
      &CloseHandle);
  if (from.get() == INVALID_HANDLE_VALUE) throw LastError();
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(from.get(), at, nullptr, FILE_BEGIN)) throw LastError();
  GrowingFile to(piece);
  std::string part;
  while (length > 0) {
    part.resize(static_cast<std::size_t>(std::min(length, kCopyBytes)));
    DWORD got = 0;
    if (!ReadFile(from.get(), part.data(), static_cast<DWORD>(part.size()), &got, nullptr)) throw LastError();
    if (got == 0) throw std::system_error(ERROR_HANDLE_EOF, std::system_category());
    to.Append(std::string_view(part.data(), got));
    length -= got;
  }
  to.Close();
}

}  // namespace

MciPieceRun::MciPieceRun(std::filesystem::path joined, std::uint64_t audioStart, const std::wstring& aliasStem,
                         HWND notify)
    : joined_(std::move(joined)), reached_(audioStart), aliases_{aliasStem + L"0", aliasStem + L"1"}, notify_(notify) {}

MciPieceRun::~MciPieceRun() {
  // The one that plays first, so that the sound ends at once.
  for (const Piece& piece : pieces_) ClosePiece(piece);
}

void MciPieceRun::Reach(std::uint64_t end) {
  if (end <= reached_) return;
  Piece piece;
  piece.file = TempAudioPath(joined_.parent_path(), MakeRandomName());
  try {
    CopyPiece(joined_, reached_, end - reached_, piece.file);
  } catch (const std::system_error&) {
    std::error_code ignored;
    std::filesystem::remove(piece.file, ignored);
    throw;
  }
  reached_ = end;
  pieces_.push_back(std::move(piece));
  if (playing_)
    PlayFront();
  else
    OpenAhead();
}

void MciPieceRun::Play() {
  playing_ = true;
  PlayFront();
}

void MciPieceRun::End() { ended_ = true; }

void MciPieceRun::Notified(WPARAM flags) {
  // Superseded and aborted plays are the run's own doing.
  if (flags != MCI_NOTIFY_SUCCESSFUL && flags != MCI_NOTIFY_FAILURE) return;
  if (pieces_.empty() || !pieces_.front().playing) return;
  // The next one first, when it is open already: closing a device takes
  // time the join should not.
  if (pieces_.size() > 1) StartPiece(pieces_[1]);
  ClosePiece(pieces_.front());
  pieces_.pop_front();
  PlayFront();
}

// Starts the first piece unless it plays already; one that does not open or
// play is passed over.
void MciPieceRun::PlayFront() {
  while (!pieces_.empty() && !pieces_.front().playing) {
    OpenAhead();
    if (StartPiece(pieces_.front())) break;
    ClosePiece(pieces_.front());
    pieces_.pop_front();
  }
  OpenAhead();
}

bool MciPieceRun::StartPiece(Piece& piece) {
  piece.playing = !piece.alias.empty() && SendMci(L"play " + piece.alias + L" notify", nullptr, notify_) == 0;
  return piece.playing;
}

// The piece that plays and the one after it are open; the others wait as
// files, so that a long text holds two devices at most.
void MciPieceRun::OpenAhead() {
  const std::size_t ahead = std::min<std::size_t>(pieces_.size(), 2);
  for (std::size_t i = 0; i < ahead; ++i) {
    if (pieces_[i].alias.empty() && !pieces_[i].unopenable) OpenPiece(pieces_[i]);
  }
}

void MciPieceRun::OpenPiece(Piece& piece) {
  // The alias the other open piece does not use.
  const bool firstTaken = std::any_of(pieces_.begin(), pieces_.begin() + std::min<std::size_t>(pieces_.size(), 2),
                                      [this](const Piece& open) { return open.alias == aliases_[0]; });
  const std::wstring& alias = aliases_[firstTaken ? 1 : 0];
  // No type: MCI picks the device from the extension, as for a single file.
  if (SendMci(L"open \"" + piece.file.wstring() + L"\" alias " + alias) != 0) {
    piece.unopenable = true;
    return;
  }
  piece.alias = alias;
}

void MciPieceRun::ClosePiece(const Piece& piece) {
  if (!piece.alias.empty()) SendMci(L"close " + piece.alias);
  std::error_code ignored;
  std::filesystem::remove(piece.file, ignored);
}

}  // namespace quillora
