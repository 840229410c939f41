#include "core/SinglePlayerView.h"

struct SinglePlayerView::Widgets {};

SinglePlayerView::SinglePlayerView(QWidget& form, SinglePlayerGame& game) : form_(form), game_(game) {}
SinglePlayerView::~SinglePlayerView() = default;
void SinglePlayerView::FormShowCaptions() {}
void SinglePlayerView::Sync() {}
