/*
 * Holds at most one mirror window through a QPointer, which becomes null when the window is
 * deleted. Serve binds a match side's three hooks to Open, the cells of Current and Release.
 * Current treats a window that is released but not yet deleted as absent.
 */
#include "lan/OpponentsFieldSlot.h"
#include "lan/match/MatchSide.h"
#include "lan/OpponentsField.h"

OpponentsFieldSlot::OpponentsFieldSlot(OpponentsFieldOwner& owner, bool isOnline) : owner_(owner), isOnline_(isOnline)
{
}

OpponentsFieldSlot::~OpponentsFieldSlot()
{
    // A window still alive when the slot goes is deleted at once rather than by the event loop.
    if (field_)
        delete field_.data();
}

void OpponentsFieldSlot::Serve(MatchSide& side)
{
    side.OpenMirrorWindow = [this] { Open(); };
    side.MirrorCells = [this]() -> OpponentWell* {
        TOpponentsField* field = Current();
        return field ? &field->Cells : nullptr;
    };
    side.ReleaseMirror = [this] { Release(); };
}

TOpponentsField* OpponentsFieldSlot::Current() const
{
    return field_ && !field_->Released() ? field_.data() : nullptr;
}

void OpponentsFieldSlot::Open()
{
    auto* field = new TOpponentsField(owner_, isOnline_);
    // A second Open only replaces the reference; it does not release the earlier window.
    field_ = field;
    // Placed once shown, when the window system has given it its frame.
    field->show();
    if (QWidget* owner = owner_.OwnerWindow())
        field->PlaceBeside(*owner);
}

void OpponentsFieldSlot::Release()
{
    if (field_)
        field_->Release();
    field_ = nullptr;
}
