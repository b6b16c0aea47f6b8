// The window keeps the classic alignment rules of its controls: a control whose
// dynamic property "align" is "top" or "bottom" takes the full width of its
// parent's client area and keeps its height, stacked from that edge in creation
// order; "client" fills what is left. Everything else keeps its place relative
// to its parent's top left corner.
#pragma once

class QWidget;

namespace quillora {

// Lays out the aligned children of every widget below root now and whenever
// one of those parents is resized.
void ApplyAlignment(QWidget* root);

}  // namespace quillora
