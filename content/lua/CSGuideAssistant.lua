-- The guide (tutorial) functions the client asks and calls. The sample
-- content has no guide: every query answers false.
local guide = { step = 0 }

function IsInGuide() return false end
function IsInConstraintGuide() return false end
function IsInFirstBattleGuide() return false end
function CheckEndBattleGuide() return true end
function StartFirstBattleGuide() end
function IntoFirstBattleGuideMode(battleHud) end
function CloseGuidePanel() end
function AddSubGuideStep() guide.step = guide.step + 1 end
function TriggerGuideBySkill(triggerList) end
function TriggerPointAvatarGuide(guideData) end
function TeacherBattleToGuideMode() end
function TeacherRefreshTaskValue() end
function TeachPlayAgain() end
function HideHeader() end

return guide
