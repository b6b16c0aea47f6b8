// An open drop-down list keeps the Esc that closes it.
#pragma once

class QWidget;

namespace quillora {

// For every drop-down list below root: the Esc pressed while its list is open
// closes the list and nothing else. Qt 6.4's list closes itself when the key
// is first offered, but does not claim the key, so the window's shortcuts
// then see it too (the cancel button would paste). Each list's popup is left
// to be made when the list is first opened.
void KeepEscapeInOpenLists(QWidget* root);

}  // namespace quillora
