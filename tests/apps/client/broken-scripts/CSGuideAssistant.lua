-- The guide module of a script tree without a guide.
return {}
